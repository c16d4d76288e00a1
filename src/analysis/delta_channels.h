#pragma once
// How much time a lap loses or gains against a reference lap, sample by sample: matched by
// distance since the lap start (`delta_t`) or by the nearest point of the reference lap's
// GPS track (`delta_gps`). The GPS matching also places a lap along the reference lap.

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "analysis/dist.h"
#include "data/dataset.h"
#include "data/lap.h"

namespace vexo {

// Times and values of one series, lent by the caller.
struct SeriesView {
  std::span<const double> times;
  std::span<const double> values;
};

// A computed delta channel: seconds, NaN where no delta is defined.
struct DeltaSeries {
  std::vector<double> times;
  std::vector<double> values;
};

// The best latitude/longitude pair sample by sample on the latitude channel's time base,
// calibrated, cut to the shortest of the three lists.
struct PositionSeries {
  std::vector<double> times;
  std::vector<double> lat;
  std::vector<double> lng;
};
std::optional<PositionSeries> position_series(const Dataset& ds);

// One valid fix of the reference lap in local metres.
struct RefPoint {
  double x = 0.0;  // m east of the mean position
  double y = 0.0;  // m north
  double t = 0.0;  // s since the reference lap's start
  double s = 0.0;  // m of path since the first fix
};

struct GridCell {
  std::int64_t cx = 0;
  std::int64_t cy = 0;
  bool operator==(const GridCell&) const = default;
};
struct GridCellHash {
  std::size_t operator()(const GridCell& c) const noexcept;
};

// Built from one lap of one session, for one computation.
struct DeltaReference {
  std::vector<double> dist_m;  // from 0, strictly increasing
  std::vector<double> time_s;  // from 0, at the matching `dist_m`
  std::vector<RefPoint> points;
  // 10 m cells of `points`, each list ascending.
  std::unordered_map<GridCell, std::vector<std::uint32_t>, GridCellHash> grid;
  double lat0 = 0.0;
  double lon0 = 0.0;
  double kx = 1.0;  // m per degree of longitude
  double ky = 1.0;  // m per degree of latitude
};

// The matching state of one lap.
struct GpsMatcher {
  const DeltaReference* reference = nullptr;
  double s_prev = 0.0;
  unsigned misses = 0;
};

DeltaReference build_delta_reference(const Dataset& ds, const Lap& lap,
                                      std::optional<SeriesView> distance);

std::optional<DeltaSeries> delta_t_by_distance(std::span<const Lap> laps, SeriesView distance,
                                               const DeltaReference& reference);

std::optional<DeltaSeries> delta_t_by_gps(const Dataset& ds, std::span<const Lap> laps,
                                          const DeltaReference& reference);

// One selection placed along the reference lap.
struct LapSpan {
  const Dataset* dataset = nullptr;
  double start = 0.0;
  double end = 0.0;
};
// Per entry, (seconds since its start, reference path position) pairs.
std::vector<std::optional<TimeDistanceTable>> laps_reference_distance_by_gps(
    std::span<const LapSpan> entries, const DeltaReference& reference);

std::optional<std::size_t> match_reference_point(GpsMatcher& matcher, double latitude,
                                                 double longitude);

struct PathWindow {
  double lo = 0.0;
  double hi = 0.0;
};
std::optional<std::size_t> nearest_reference_point(const DeltaReference& reference, double x,
                                                   double y, std::optional<PathWindow> window);

}  // namespace vexo
