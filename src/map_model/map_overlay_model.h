#pragma once
// The overlay's geometry and colours, apart from any painter: the colour ramp, the runs of
// equal colour along a coloured track, the gate's dashes, the car's outline, the corner
// labels' rows and boxes, the legend's texts, and the track decimated per pixel.
//
// Track decimation: the track's Mercator points are computed once per track version. For a
// zoom they are snapped to a grid of the world no coarser than the screen's pixels,
// consecutive points in the same cell are merged, and of the segments joining the same two pixels
// only the last one drawn is kept (it is the one on top), so repeated laps over the same line cost
// the pixels they cover, not their fixes. Panning only moves the kept points; nothing is redone
// while the view and the inputs stay the same. The layers of the grids zoomed through are kept
// as a pyramid of levels, so a zoom step back to a level seen before takes its layers as they
// were made rather than decimating the fixes again. The fixes themselves are decimated once
// for a band of zoom levels, onto a base grid a few levels finer, and the levels are made from
// the base's cells: zooming through new levels of a long session costs the pixels its line
// covers rather than its fixes. A level not yet made is made off the frame, on a job, while
// the frame scales the nearest level made so far to the view; the job wakes the frame when
// its level lands.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "VexoFramework/web_mercator.h"
#include "base/background_job.h"
#include "base/channel.h"
#include "map_model/gps_map_state.h"

namespace vexo {

struct RampStop {
  double position;
  std::uint8_t r, g, b;
};
inline constexpr std::array<RampStop, 5> MAP_RAMP{{{0.0, 36, 98, 224},
                                                   {0.25, 30, 184, 208},
                                                   {0.5, 46, 196, 94},
                                                   {0.75, 242, 192, 30},
                                                   {1.0, 232, 51, 37}}};
inline constexpr int kMapColorLevels = 32;  // levels 0..31

// The ramp colour of t in 0..1, opaque.
MapColor map_ramp_color(double t);

// The colour level 0..31 of a finite value on the scale lo..hi (hi > lo).
int map_color_level(double v, double lo, double hi);

// A stretch of consecutive track points [begin, end) drawn in one colour level.
struct MapRun {
  std::size_t begin = 0;
  std::size_t end = 0;
  int level = 0;
  bool operator==(const MapRun&) const = default;
};

// The runs of equal level along a coloured track, in drawing order, into `runs` (cleared
// first, its capacity kept). A non-finite value ends a run; a run changing level shares its
// last point with the next one; runs of fewer than two points are left out.
void map_color_runs(std::span<const double> values, double lo, double hi,
                    std::vector<MapRun>& runs);

// A screen point of the overlay (the layout of ImGui's ImVec2).
struct MapScreenPoint {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const MapScreenPoint&) const = default;
};

// One dash of the gate line; `white` for even dashes, the dark colour for odd ones.
struct MapDash {
  MapScreenPoint a;
  MapScreenPoint b;
  bool white = true;
};

// The dashes of 8 px along the gate from a to b; only those meeting `clip` (min, max corners)
// when given, so a gate far larger than the view costs the dashes on screen. A gate shorter
// than a pixel is one dash of zero length.
void map_gate_dashes(MapScreenPoint a, MapScreenPoint b,
                     const std::optional<std::pair<MapScreenPoint, MapScreenPoint>>& clip,
                     std::vector<MapDash>& dashes);

// The car body (six corners, nose first) and windscreen turned by the heading (radians
// clockwise from north) and moved to p.
struct MapCarShape {
  std::array<MapScreenPoint, 6> body;
  std::array<MapScreenPoint, 2> windscreen;
};
MapCarShape map_car_shape(MapScreenPoint p, double heading);

// A box on screen, min and max corners.
struct MapBox {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  bool operator==(const MapBox&) const = default;
};
// The box of a corner label centred on its point, from the summed width of its rows.
MapBox map_corner_label_box(MapScreenPoint label_point, float rows_width);
// Touching counts as meeting.
bool map_boxes_meet(const MapBox& a, const MapBox& b);

// Where a corner's label goes: 26 px from the anchor, away from the centroid of its projected
// path, or straight up when the anchor lies on the centroid.
MapScreenPoint map_corner_label_point(std::span<const MapScreenPoint> path, MapScreenPoint anchor);

// One text of a corner label, in its colour.
struct MapLabelRow {
  std::string text;
  MapColor color;
};
// The label's rows: its name, each finite speed (numbers localised), then " km/h" in
// `unit_color` when a speed was shown.
std::vector<MapLabelRow> map_corner_label_rows(const MapCorner& corner, MapColor unit_color);

// The legend's title: the name, with the trimmed unit in parentheses when there is one.
std::string map_legend_title(const std::string& name, const std::optional<std::string>& unit);
// A scale end of the legend: no decimals from 100 on, else two; numbers localised.
std::string map_legend_value(double v);

// [SECTION] Track decimation

// The points of one drawn layer: pieces of polyline over `cells`, each in one level (−1 for
// the uniform colour), and the same points placed on screen for this frame.
struct MapTrackPiece {
  std::uint32_t begin = 0;  // into `cells` / `screen`
  std::uint32_t end = 0;
  int level = -1;
};
struct MapTrackLayer {
  std::vector<std::uint64_t> cells;  // grid cell, x in the high half, y in the low half
  std::vector<MapScreenPoint> screen;
  std::vector<MapTrackPiece> pieces;
  void clear() {
    cells.clear();
    screen.clear();
    pieces.clear();
  }
};

// What the track layers are made from this frame.
struct MapTrackRequest {
  std::span<const LonLat> points;
  std::uint64_t track_version = 0;
  std::span<const double> values;  // empty: uniform colour
  double color_lo = 0.0;
  double color_hi = 1.0;
  // Points [first, second) drawn as the lap's highlight.
  std::optional<std::pair<std::size_t, std::size_t>> highlight;
};

// The view: the screen point of the map's centre, the centre on the world square and the
// world's size in pixels.
struct MapTrackView {
  double screen_x = 0.0;
  double screen_y = 0.0;
  fw::MercatorPoint center;
  double world_px = 256.0;
};

// The layers decimated on one grid, parked while the view shows another.
struct MapTrackLevel {
  double grid_px = 0.0;
  MapTrackLayer track;
  MapTrackLayer stretch;
  std::uint64_t used = 0;  // when last parked or taken, for dropping the oldest
};

// The scratch of one decimation, handed to the job making a level and back with it.
struct MapDecimationScratch {
  std::vector<std::uint64_t> raw_cells;
  std::vector<std::uint32_t> range_ends;
  std::vector<int> range_levels;
  std::vector<std::uint32_t> segment_slots;
  std::vector<std::uint32_t> table;
};

// A level made for a grid, with the base it was made from.
struct MapLevelBuild {
  std::uint64_t generation = 0;  // of the inputs it was made for
  double grid_px = 0.0;
  MapTrackLayer track;
  MapTrackLayer stretch;
  double base_px = 0.0;  // 0: made from the fixes
  std::shared_ptr<const MapTrackLayer> base;
  bool base_built = false;  // the build passed over the fixes for its base
  MapDecimationScratch scratch;
};

// The job making a level off the frame; the level arrives on `landed`.
struct MapLevelJob {
  Receiver<MapLevelBuild> landed;
  BackgroundJob<bool> job;
};

// Kept between frames by the map state; every buffer keeps its capacity.
struct MapOverlayCache {
  std::uint64_t track_version = ~std::uint64_t{0};
  std::size_t point_count = 0;
  // Shared with a job making a level: replaced rather than written while one holds it.
  std::shared_ptr<std::vector<fw::MercatorPoint>> mercator;

  // What the runs and layers were made for.
  bool runs_ready = false;
  bool decimated = false;
  double grid_px = 0.0;  // of the shown layers, which may be another grid's than the view's
  bool colored = false;
  double color_lo = 0.0;
  double color_hi = 0.0;
  std::optional<std::pair<std::size_t, std::size_t>> highlight;
  std::uint64_t generation = 0;  // bumped when the inputs change: a level landing late is dropped
  // Where they were placed on screen.
  bool placed = false;
  double origin_x = 0.0;
  double origin_y = 0.0;
  double placed_px = 0.0;

  MapTrackLayer track;    // the whole track, uniform or in colour runs
  MapTrackLayer stretch;  // the highlighted lap
  // The other grids' layers for the same track, colours and highlight; dropped with them.
  std::vector<MapTrackLevel> levels;
  std::uint64_t level_clock = 0;
  // The whole track decimated once on a finer grid (none while base_px is 0), which the
  // levels zoomed through are made from: a level then costs the base's cells, not the fixes.
  double base_px = 0.0;
  std::shared_ptr<const MapTrackLayer> base;

  // The level being made off the frame, and what wakes the frame when it lands (any thread).
  std::optional<MapLevelJob> level_job;
  std::function<void()> on_level_ready;

  // Counters of the work done, for the tests and the benchmark.
  std::uint64_t projections = 0;  // Mercator points computed
  std::uint64_t decimations = 0;
  std::uint64_t frame_decimations = 0;  // of those, made on the frame rather than a job
  std::uint64_t base_builds = 0;        // passes over the fixes for a base
  std::uint64_t placements = 0;

  std::shared_ptr<std::vector<MapRun>> runs;  // shared with a job as the Mercator points are
  MapDecimationScratch scratch;
};

// The size of the world grid the track is decimated on for a view's world size: the next
// eighth of a zoom level up, so its pixels are at most one screen pixel and a smooth zoom
// decimates again only every eighth of a level.
double map_grid_world_px(double world_px);

// Brings the cache up to date for the request and the view; its layers then hold this
// frame's screen points. The first layers for a track, colours and highlight are made on the
// frame; a new grid then gets a job, and the layers shown meanwhile are the nearest grid's.
void update_map_track_cache(MapOverlayCache& cache, const MapTrackRequest& request,
                            const MapTrackView& view);

// The grid column and row of a cell, as packed in `MapTrackLayer::cells`.
inline std::int64_t map_cell_x(std::uint64_t cell) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(cell >> 32));
}
inline std::int64_t map_cell_y(std::uint64_t cell) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(cell & 0xffffffffu));
}

}  // namespace vexo
