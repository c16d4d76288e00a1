#pragma once
// How much time a lap loses or gains against a reference lap, sample by sample: matched by
// distance since the lap start (`delta_t`) or by the nearest point of the reference lap's
// GPS track (`delta_gps`). The GPS matching also places a lap along the reference lap.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/dist.h"
#include "analysis/path_tree.h"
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

// Both coordinates finite and not both exactly 0 (the loggers' "no fix").
bool is_valid_fix(double latitude, double longitude);

// One valid fix of the reference lap in local metres.
struct RefPoint {
  double x = 0.0;  // m east of the mean position
  double y = 0.0;  // m north
  double t = 0.0;  // s since the reference lap's start
  double s = 0.0;  // m of path since the first fix
};

// A 10 m square: (floor(x / 10), floor(y / 10)), saturated, NaN as 0.
struct GridCell {
  std::int64_t cx = 0;
  std::int64_t cy = 0;
  bool operator==(const GridCell&) const = default;
};
GridCell grid_cell_of(double x, double y);

// The reference points by 10 m cell: an open-addressing hash map from the cell to the
// ascending indices of its points. Each cell's points are also copied next to each other
// (position and path length), so that a query reads one short run of memory per cell.
class CellGrid {
 public:
  struct Entry {
    double x = 0.0;
    double y = 0.0;
    double s = 0.0;
  };
  // Every run of kBlock consecutive entries (in cell order, a run may span two cells), as
  // the segment from its first to its last point and how far its points stray from that
  // segment: a whole run is passed over when it lies beyond the distance sought.
  static constexpr std::size_t kBlock = 8;
  struct Run {
    double ax = 0.0;  // first point
    double ay = 0.0;
    double ux = 0.0;  // unit vector towards the last point (0 when they coincide)
    double uy = 0.0;
    double length = 0.0;  // m between the first and the last point
    double spread = 0.0;  // m
  };
  struct Cell {
    std::span<const std::uint32_t> indices;  // ascending
    std::span<const Entry> entries;          // entries[k] is points[indices[k]]
    std::size_t offset = 0;                  // of entries[0] among all entries
    std::span<const Run> runs;               // of all entries
  };

  CellGrid() = default;
  explicit CellGrid(std::span<const RefPoint> points);

  Cell find(GridCell key) const;  // empty spans for a cell without points
  std::size_t cell_count() const { return cells_; }
  bool empty() const { return cells_ == 0; }

  // Every coordinate and path length finite and the path lengths non-decreasing: the
  // searches may then bound distances by cell borders and by path length.
  bool boundable() const { return boundable_; }
  // Metres of rounding the bounds must allow for.
  double slack() const { return slack_; }

 private:
  struct Slot {
    GridCell key;
    std::uint32_t begin = 0;
    std::uint32_t count = 0;  // 0: an empty slot
  };
  const Slot* slot_of(GridCell key) const;

  std::vector<Slot> slots_;
  std::uint64_t mask_ = 0;
  std::vector<std::uint32_t> indices_;
  std::vector<Entry> entries_;
  std::vector<Run> runs_;
  std::size_t cells_ = 0;
  GridCell lo_;  // bounding box of the occupied cells
  GridCell hi_;
  bool boundable_ = false;
  double slack_ = 0.0;
};

// Built from one lap of one session, for one computation.
struct DeltaReference {
  std::vector<double> dist_m;  // from 0, strictly increasing
  std::vector<double> time_s;  // from 0, at the matching `dist_m`
  std::vector<RefPoint> points;
  CellGrid grid;
  PathTree path;  // the segments between consecutive points
  double lat0 = 0.0;
  double lon0 = 0.0;
  double kx = 1.0;  // m per degree of longitude
  double ky = 1.0;  // m per degree of latitude
};

// The points at the ends of the last window on `s` (the first inside it, the first after
// it), kept from one search to the next: a window that moves little is then found in a few
// steps from there rather than by two searches over the whole lap. Only a starting point:
// any values give the same window.
struct WindowEnds {
  std::size_t first = 0;
  std::size_t after = 0;
};

// The matching state of one lap.
struct GpsMatcher {
  const DeltaReference* reference = nullptr;
  double s_prev = 0.0;
  unsigned misses = 0;
  // Where the next search starts looking (a point, or a segment when matching segments); it
  // only makes the search cheaper, never changes its answer.
  std::optional<std::size_t> last_match;
  WindowEnds window_ends;  // of the segment search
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
// The closest point in growing square rings of cells around the query's cell (at most 40
// cells out), ties to the first met; with a window only points whose `s` lies in it.
std::optional<std::size_t> nearest_reference_point(const DeltaReference& reference, double x,
                                                   double y, std::optional<PathWindow> window);

// The fix in the reference's local metres, and the window on `s` of its windowed search.
struct MatchQuery {
  double x = 0.0;
  double y = 0.0;
  PathWindow window;
};
MatchQuery match_query(const GpsMatcher& matcher, double latitude, double longitude);
// Consecutive windowed misses after which every miss is searched again without the window.
inline constexpr unsigned kMissesBeforeWholeSearch = 20;

// A fix projected on the reference path: the segment from points[segment] to
// points[segment + 1], the fraction `u` along it (0 to 1) of the foot of the perpendicular,
// and the reference's time and path length read there.
struct PathMatch {
  std::size_t segment = 0;
  double u = 0.0;
  double t = 0.0;  // s since the reference lap's start
  double s = 0.0;  // m of path
};

// The segment closest to (x, y) among those with an end point that the nearest-point search
// may consider (inside the window on `s` when there is one, and within 40 cells of the
// query's cell along x and along y); ties go to the lower segment. `guess`, a segment near
// the answer, only makes the search cheaper.
// `ends`, when given, starts the search for the window's points and is updated to them.
std::optional<PathMatch> nearest_reference_segment(const DeltaReference& reference, double x,
                                                   double y, std::optional<PathWindow> window,
                                                   std::optional<std::size_t> guess = {},
                                                   WindowEnds* ends = nullptr);

// The matching of `match_reference_point` (the same window, misses and search without window)
// onto the segments: the window then follows the projected path length.
std::optional<PathMatch> match_reference_segment(GpsMatcher& matcher, double latitude,
                                                 double longitude);

}  // namespace vexo
