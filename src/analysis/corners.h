#pragma once
// Corners found on one lap's GPS path from its curvature alone, with no circuit knowledge,
// and what a lap does through each of them (speeds, braking point, lateral load). Shared by
// the corner and delta reports, the map's corner overlay and the load channels.

#include <optional>
#include <string_view>
#include <vector>

#include "analysis/laps.h"
#include "data/corner_config.h"
#include "data/dataset.h"

namespace vexo {

// One lap's kept GPS fixes in local metres, in time order; four lists of equal length.
struct LapPath {
  std::vector<double> t;  // session time of the fix (s)
  std::vector<double> s;  // path length from the first kept fix (m), strictly increasing
  std::vector<double> x;  // metres east of the first fix
  std::vector<double> y;  // metres north of the first fix
  bool operator==(const LapPath&) const = default;
};

// The smoothed signed curvature (1/m, positive turning left) every 2 m along a path.
struct CurvatureProfile {
  std::vector<double> positions;  // 0, 2, 4, … (m)
  std::vector<double> curvature;
  bool operator==(const CurvatureProfile&) const = default;
};

// One corner of a path, positions in metres along it.
struct Corner {
  int number = 0;  // from 1, among the corners kept
  double entry = 0.0;
  double apex = 0.0;
  double exit = 0.0;
  double radius = 0.0;     // m, 1 / peak |curvature|; infinite on a vanishing peak
  double angle_deg = 0.0;  // total turn, absolute
  bool left = false;
  bool operator==(const Corner&) const = default;
};

// How one lap goes through one corner.
struct CornerMetrics {
  std::optional<double> brake_before_entry_m;  // negative when braking starts after the entry
  std::optional<double> brake_length_m;
  double v_entry_kmh = 0.0;  // the speeds are 0 when the lap has no speed series
  double v_min_kmh = 0.0;
  double v_exit_kmh = 0.0;
  double lat_g = 0.0;  // at the minimum speed; 0 when it cannot be told
  double duration_s = 0.0;
  double t_entry = 0.0;
  double t_exit = 0.0;
  bool operator==(const CornerMetrics&) const = default;
};

// A speed channel in km/h on its time base: equal lengths, at least 2 samples.
struct SpeedSeries {
  std::vector<double> times;
  std::vector<double> kmh;
  bool operator==(const SpeedSeries&) const = default;
};

// The lap [start, end] of the session's fixes on the named position channels, in metres from
// its first fix. Absent for 8 fixes or fewer inside the lap, fewer than 8 kept once
// near-duplicates (under 1 mm apart) are dropped, or a path of 50 m or less.
std::optional<LapPath> build_lap_path(const Dataset& ds, double start, double end,
                                      std::string_view lat_name, std::string_view lng_name);

// The same on a track already taken with `gps_track_points`, for callers that also draw it.
std::optional<LapPath> lap_path_from_track(const TrackPoints& track, double start, double end);

CurvatureProfile curvature_profile(const LapPath& path);

// The profile's curvature read at every fix of the path, one value per entry.
std::vector<double> path_curvature_at_samples(const LapPath& path);

// The corners in path order. With a speed series the apex is the slowest point of each
// corner rather than its tightest.
std::vector<Corner> detect_corners(const LapPath& path, const std::optional<SpeedSeries>& speed,
                                   const CornerConfig& config);

// The corners of `profile`, the curvature profile of `path`: the detection once the curvature
// is known, so that its thresholds can be driven by a profile made to measure.
std::vector<Corner> detect_corners_on_profile(const CurvatureProfile& profile, const LapPath& path,
                                              const std::optional<SpeedSeries>& speed,
                                              const CornerConfig& config);

// The corner's positions read on `path`, which may be another lap's than the one it was
// found on.
CornerMetrics corner_metrics(const LapPath& path, const std::optional<SpeedSeries>& speed,
                             const Corner& corner);

// The session's speed in km/h from the first usable of its known speed channels.
std::optional<SpeedSeries> speed_series_kmh(const Dataset& ds);

}  // namespace vexo
