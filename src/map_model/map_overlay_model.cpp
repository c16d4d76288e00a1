#include "map_model/map_overlay_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "i18n/i18n.h"

namespace vexo {

// [SECTION] Colours

MapColor map_ramp_color(double t) {
  const std::size_t i = t > 0.75 ? 3 : t > 0.5 ? 2 : t > 0.25 ? 1 : 0;
  const RampStop& lo = MAP_RAMP[i];
  const RampStop& hi = MAP_RAMP[i + 1];
  const double f = (t - lo.position) / (hi.position - lo.position);
  const auto channel = [f](std::uint8_t a, std::uint8_t b) {
    const double x = std::round(a + (static_cast<double>(b) - a) * f);
    if (!std::isfinite(x)) return a;  // a NaN position stays on the stop below
    return static_cast<std::uint8_t>(std::clamp(x, 0.0, 255.0));
  };
  return MapColor{channel(lo.r, hi.r), channel(lo.g, hi.g), channel(lo.b, hi.b), 255};
}

int map_color_level(double v, double lo, double hi) {
  const double u = (v - lo) / (hi - lo);
  if (std::isnan(u)) return 0;  // an empty scale, which the view never hands over
  return static_cast<int>(std::round(std::clamp(u, 0.0, 1.0) * (kMapColorLevels - 1)));
}

void map_color_runs(std::span<const double> values, double lo, double hi,
                    std::vector<MapRun>& runs) {
  runs.clear();
  bool open = false;
  MapRun run;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    if (!std::isfinite(v)) {
      if (open && i - run.begin >= 2) runs.push_back({run.begin, i, run.level});
      open = false;
      continue;
    }
    const int level = map_color_level(v, lo, hi);
    if (!open) {
      open = true;
      run = {i, i, level};
    } else if (level != run.level) {
      runs.push_back({run.begin, i + 1, run.level});
      run = {i, i, level};
    }
  }
  if (open && values.size() - run.begin >= 2) runs.push_back({run.begin, values.size(), run.level});
}

// [SECTION] Gate, car and labels

void map_gate_dashes(MapScreenPoint a, MapScreenPoint b,
                     const std::optional<std::pair<MapScreenPoint, MapScreenPoint>>& clip,
                     std::vector<MapDash>& dashes) {
  dashes.clear();
  constexpr double kDash = 8.0;
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  const double length = std::max(std::hypot(dx, dy), 1.0);
  if (!std::isfinite(length)) return;
  const double ux = dx / length;
  const double uy = dy / length;
  // The stretch of the line inside the clip rectangle, by the distance along it.
  double t0 = 0.0;
  double t1 = length;
  if (clip) {
    const auto keep = [&](double p, double q) {  // p·t ≤ q must hold
      if (p == 0.0) return q >= 0.0;
      const double t = q / p;
      if (p < 0.0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
      return t0 <= t1;
    };
    const MapScreenPoint& lo = clip->first;
    const MapScreenPoint& hi = clip->second;
    if (!(keep(-ux, a.x - lo.x) && keep(ux, hi.x - a.x) && keep(-uy, a.y - lo.y) &&
          keep(uy, hi.y - a.y))) {
      return;
    }
  }
  const double count = std::ceil(length / kDash);
  const double first = std::floor(t0 / kDash);
  const double last = std::min(count - 1.0, std::floor(t1 / kDash));
  const auto at = [&](double t) {
    return MapScreenPoint{static_cast<float>(a.x + ux * t), static_cast<float>(a.y + uy * t)};
  };
  for (double k = first; k <= last; k += 1.0) {
    const bool white = std::fmod(k, 2.0) == 0.0;
    dashes.push_back({at(kDash * k), at(std::min(kDash * (k + 1.0), length)), white});
  }
}

MapCarShape map_car_shape(MapScreenPoint p, double heading) {
  static constexpr std::array<MapScreenPoint, 6> kBody{
      {{-6, -12}, {6, -12}, {9, -3}, {8, 12}, {-8, 12}, {-9, -3}}};
  static constexpr std::array<MapScreenPoint, 2> kWindscreen{{{-5, -6.5f}, {5, -6.5f}}};
  const double c = std::cos(heading);
  const double s = std::sin(heading);
  const auto turn = [&](MapScreenPoint q) {
    return MapScreenPoint{static_cast<float>(p.x + q.x * c - q.y * s),
                          static_cast<float>(p.y + q.x * s + q.y * c)};
  };
  MapCarShape shape;
  std::transform(kBody.begin(), kBody.end(), shape.body.begin(), turn);
  std::transform(kWindscreen.begin(), kWindscreen.end(), shape.windscreen.begin(), turn);
  return shape;
}

MapBox map_corner_label_box(MapScreenPoint label_point, float rows_width) {
  const float half = (rows_width + 10.0f) / 2.0f;
  return {label_point.x - half, label_point.y - 8.0f, label_point.x + half, label_point.y + 8.0f};
}

bool map_boxes_meet(const MapBox& a, const MapBox& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

MapScreenPoint map_corner_label_point(std::span<const MapScreenPoint> path, MapScreenPoint anchor) {
  constexpr double kOffset = 26.0;
  double cx = 0.0;
  double cy = 0.0;
  for (const MapScreenPoint& q : path) {
    cx += q.x;
    cy += q.y;
  }
  const double n = static_cast<double>(std::max<std::size_t>(path.size(), 1));
  const double dx = anchor.x - cx / n;
  const double dy = anchor.y - cy / n;
  const double d = std::hypot(dx, dy);
  if (d > 1.0) {
    return {static_cast<float>(anchor.x + kOffset * dx / d),
            static_cast<float>(anchor.y + kOffset * dy / d)};
  }
  return {anchor.x, static_cast<float>(anchor.y - kOffset)};
}

std::vector<MapLabelRow> map_corner_label_rows(const MapCorner& corner, MapColor unit_color) {
  std::vector<MapLabelRow> rows;
  rows.push_back({corner.label, corner.color});
  const bool decimals = corner.speeds.size() >= 2;
  bool shown = false;
  for (std::size_t k = 0; k < corner.speeds.size(); ++k) {
    const MapCornerSpeed& s = corner.speeds[k];
    if (!std::isfinite(s.kmh)) continue;
    const std::string value =
        decimals ? fmt::format("{:.1f}", s.kmh) : fmt::format("{:.0f}", s.kmh);
    rows.push_back({(k == 0 ? "  " : " / ") + localize_numbers(value), s.color});
    shown = true;
  }
  if (shown) rows.push_back({" km/h", unit_color});
  return rows;
}

std::string map_legend_title(const std::string& name, const std::optional<std::string>& unit) {
  if (!unit) return name;
  const std::size_t b = unit->find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return name;
  const std::size_t e = unit->find_last_not_of(" \t\r\n");
  return name + " (" + unit->substr(b, e - b + 1) + ")";
}

std::string map_legend_value(double v) {
  return localize_numbers(std::abs(v) >= 100.0 ? fmt::format("{:.0f}", v)
                                               : fmt::format("{:.2f}", v));
}

// [SECTION] Track decimation

namespace {

constexpr std::uint32_t kNoSegment = ~std::uint32_t{0};

std::uint32_t map_grid_coord(double v) {
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  const double f = std::floor(v);
  const double c = f >= lo ? (f <= hi ? f : hi) : lo;  // NaN falls to lo
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(c));
}

std::uint64_t map_cell_of(const fw::MercatorPoint& m, double world_px) {
  return (std::uint64_t{map_grid_coord(m.x * world_px)} << 32) | map_grid_coord(m.y * world_px);
}

std::uint64_t map_pair_hash(std::uint64_t a, std::uint64_t b) {
  std::uint64_t z = a * 0x9e3779b97f4a7c15ull ^ (b + 0x632be59bd9b4e019ull + (a << 6) + (a >> 2));
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// The cell holding a cell's centre on a grid `ratio` times as many pixels across.
std::uint64_t map_cell_on(std::uint64_t cell, double ratio) {
  return (std::uint64_t{map_grid_coord((static_cast<double>(map_cell_x(cell)) + 0.5) * ratio)}
          << 32) |
         map_grid_coord((static_cast<double>(map_cell_y(cell)) + 0.5) * ratio);
}

// Snaps the ranges' fixes to cells of `world_px` (through the base grid's cells when
// `base_px` is set, as the levels made from the base see them) into the scratch: repeats in
// a row merged, one range after another.
void map_snap_fixes(MapDecimationScratch& scratch, std::span<const fw::MercatorPoint> mercator,
                    std::span<const MapRun> ranges, double world_px, double base_px) {
  std::vector<std::uint64_t>& raw = scratch.raw_cells;
  raw.clear();
  scratch.range_ends.clear();
  scratch.range_levels.clear();
  const double ratio = base_px > 0.0 ? world_px / base_px : 1.0;
  for (const MapRun& r : ranges) {
    const std::size_t start = raw.size();
    for (std::size_t i = r.begin; i < r.end; ++i) {
      const std::uint64_t c = base_px > 0.0 ? map_cell_on(map_cell_of(mercator[i], base_px), ratio)
                                            : map_cell_of(mercator[i], world_px);
      if (raw.size() > start && raw.back() == c) continue;
      raw.push_back(c);
    }
    scratch.range_ends.push_back(static_cast<std::uint32_t>(raw.size()));
    scratch.range_levels.push_back(r.level);
  }
}

// The same for the pieces of the base layer, moved onto the coarser grid by `ratio`: a
// level costs the base's cells rather than the fixes.
void map_snap_base(MapDecimationScratch& scratch, const MapTrackLayer& base, double ratio) {
  std::vector<std::uint64_t>& raw = scratch.raw_cells;
  raw.clear();
  scratch.range_ends.clear();
  scratch.range_levels.clear();
  for (const MapTrackPiece& piece : base.pieces) {
    const std::size_t start = raw.size();
    for (std::uint32_t i = piece.begin; i < piece.end; ++i) {
      const std::uint64_t c = map_cell_on(base.cells[i], ratio);
      if (raw.size() > start && raw.back() == c) continue;
      raw.push_back(c);
    }
    scratch.range_ends.push_back(static_cast<std::uint32_t>(raw.size()));
    scratch.range_levels.push_back(piece.level);
  }
}

// Of the segments of the snapped ranges joining the same two pixels keeps only the last (the
// one drawn on top), as pieces of `layer`.
void map_keep_top_segments(MapDecimationScratch& scratch, MapTrackLayer& layer) {
  layer.clear();
  const std::vector<std::uint64_t>& raw = scratch.raw_cells;
  const std::vector<std::uint32_t>& ends = scratch.range_ends;
  const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, raw.size() * 2));
  const std::size_t mask = capacity - 1;
  scratch.table.assign(capacity, kNoSegment);
  scratch.segment_slots.assign(raw.size(), 0);
  const auto canonical = [&raw](std::uint32_t p) { return std::minmax(raw[p], raw[p + 1]); };
  std::uint32_t start = 0;
  for (const std::uint32_t end : ends) {
    for (std::uint32_t p = start; p + 1 < end; ++p) {
      const auto key = canonical(p);
      std::size_t slot = map_pair_hash(key.first, key.second) & mask;
      while (scratch.table[slot] != kNoSegment && canonical(scratch.table[slot]) != key) {
        slot = (slot + 1) & mask;
      }
      scratch.table[slot] = p;  // a later segment over the same pixels replaces the earlier
      scratch.segment_slots[p] = static_cast<std::uint32_t>(slot);
    }
    start = end;
  }

  start = 0;
  for (std::size_t r = 0; r < ends.size(); ++r) {
    const std::uint32_t end = ends[r];
    bool open = false;
    for (std::uint32_t p = start; p + 1 < end; ++p) {
      if (scratch.table[scratch.segment_slots[p]] != p) {
        open = false;
        continue;
      }
      if (!open) {
        layer.pieces.push_back(
            {static_cast<std::uint32_t>(layer.cells.size()), 0, scratch.range_levels[r]});
        layer.cells.push_back(raw[p]);
        open = true;
      }
      layer.cells.push_back(raw[p + 1]);
      layer.pieces.back().end = static_cast<std::uint32_t>(layer.cells.size());
    }
    start = end;
  }
}

// The base grid the levels of `grid_px` are made from: two to four zoom levels finer, the
// same for a band of two levels so that zooming about one spot decimates the fixes once.
// Its cells are a quarter of a level's at most, so a fix stays within a pixel of the line
// drawn (0.71 px of its own cell's centre, 0.18 px more for the base's). None (0) where the
// grid is too fine for a base whose coordinates fit the cells.
double map_base_world_px(double grid_px) {
  const double zoom = std::log2(grid_px / fw::kMapTileSize);
  constexpr double kFinestBase = 22.0;  // 2^30 pixels across: the cells' 32 bits hold it
  const double base = std::min(2.0 * std::floor(zoom / 2.0 + 1e-9) + 4.0, kFinestBase);
  if (!std::isfinite(zoom) || base - zoom < 2.0 - 1e-9) return 0.0;
  return fw::kMapTileSize * std::exp2(base);
}

// What a level is made from; the job holds its own share of each, so the frame may replace
// them meanwhile.
struct MapLevelInputs {
  std::shared_ptr<const std::vector<fw::MercatorPoint>> mercator;
  std::shared_ptr<const std::vector<MapRun>> runs;
  std::shared_ptr<const MapTrackLayer> base;
  double base_px = 0.0;
  double grid_px = 0.0;
  std::optional<std::pair<std::size_t, std::size_t>> highlight;
  std::uint64_t generation = 0;
};

// Decimates the track (and the highlighted lap) on the inputs' grid, from the base of its
// band, which is made first when the inputs hold another. A stop leaves the level unfinished
// (its inputs are stale then).
MapLevelBuild map_build_level(const MapLevelInputs& in, MapDecimationScratch scratch,
                              const std::stop_token& stop) {
  MapLevelBuild built;
  built.generation = in.generation;
  built.grid_px = in.grid_px;
  const double base_px = map_base_world_px(in.grid_px);
  const std::span<const fw::MercatorPoint> mercator(*in.mercator);
  if (base_px > 0.0) {
    if (in.base && in.base_px == base_px) {
      built.base = in.base;
    } else {
      auto base = std::make_shared<MapTrackLayer>();
      map_snap_fixes(scratch, mercator, *in.runs, base_px, 0.0);
      map_keep_top_segments(scratch, *base);
      built.base = std::move(base);
      built.base_built = true;
    }
    built.base_px = base_px;
    if (!stop.stop_requested()) map_snap_base(scratch, *built.base, in.grid_px / base_px);
  } else {
    map_snap_fixes(scratch, mercator, *in.runs, in.grid_px, 0.0);
  }
  if (!stop.stop_requested()) map_keep_top_segments(scratch, built.track);
  if (in.highlight && !stop.stop_requested()) {
    const MapRun stretch{in.highlight->first, in.highlight->second, -1};
    map_snap_fixes(scratch, mercator, std::span(&stretch, 1), in.grid_px, base_px);
    map_keep_top_segments(scratch, built.stretch);
  }
  built.scratch = std::move(scratch);
  return built;
}

// Levels kept besides the shown one, and the cells they may hold together: a handful of zoom
// levels of a long session at street zoom, without holding the fixes many times over.
constexpr std::size_t kMapTrackLevels = 16;
constexpr std::size_t kMapLevelCells = std::size_t{1} << 22;

std::size_t map_level_cells(const MapTrackLevel& level) {
  return level.track.cells.size() + level.stretch.cells.size();
}

bool map_older(const MapTrackLevel& a, const MapTrackLevel& b) {
  return a.used < b.used;
}

// The oldest levels go first when the parked cells grow past their share.
void map_trim_levels(std::vector<MapTrackLevel>& levels) {
  std::size_t cells = 0;
  for (const MapTrackLevel& l : levels) cells += map_level_cells(l);
  while (cells > kMapLevelCells && levels.size() > 1) {
    const auto oldest = std::min_element(levels.begin(), levels.end(), map_older);
    cells -= map_level_cells(*oldest);
    levels.erase(oldest);
  }
}

// Parks layers of `grid_px` among the levels, in a new slot or the oldest one's.
void map_park_level(MapOverlayCache& cache, double grid_px, MapTrackLayer& track,
                    MapTrackLayer& stretch) {
  std::vector<MapTrackLevel>& levels = cache.levels;
  MapTrackLevel* slot = levels.size() < kMapTrackLevels
                            ? &levels.emplace_back()
                            : &*std::min_element(levels.begin(), levels.end(), map_older);
  std::swap(slot->track, track);
  std::swap(slot->stretch, stretch);
  slot->grid_px = grid_px;
  slot->used = ++cache.level_clock;
  map_trim_levels(levels);
}

// How many zoom levels apart two grids are.
double map_grid_distance(double a, double b) {
  return std::abs(std::log2(a / b));
}

// Shows the parked level nearest `grid_px` when it is nearer than the shown one, parking
// the shown layers in its place.
void map_show_nearest_parked(MapOverlayCache& cache, double grid_px) {
  std::vector<MapTrackLevel>& levels = cache.levels;
  const auto nearest =
      std::min_element(levels.begin(), levels.end(), [&](const auto& a, const auto& b) {
        return map_grid_distance(a.grid_px, grid_px) < map_grid_distance(b.grid_px, grid_px);
      });
  if (nearest == levels.end() ||
      map_grid_distance(nearest->grid_px, grid_px) >= map_grid_distance(cache.grid_px, grid_px)) {
    return;
  }
  std::swap(nearest->track, cache.track);
  std::swap(nearest->stretch, cache.stretch);
  std::swap(nearest->grid_px, cache.grid_px);
  nearest->used = ++cache.level_clock;
  cache.placed = false;
}

// Takes a level made, its scratch and its base into the cache; shown when `show` (the
// shown layers parked first when `park_shown`), else parked.
void map_adopt_level(MapOverlayCache& cache, MapLevelBuild& built, bool show, bool park_shown) {
  cache.scratch = std::move(built.scratch);
  if (built.base_px > 0.0 && built.base != cache.base) {
    cache.base = built.base;
    cache.base_px = built.base_px;
  }
  if (built.base_built) ++cache.base_builds;
  ++cache.decimations;
  if (!show) {
    map_park_level(cache, built.grid_px, built.track, built.stretch);
    return;
  }
  if (park_shown) map_park_level(cache, cache.grid_px, cache.track, cache.stretch);
  std::swap(cache.track, built.track);
  std::swap(cache.stretch, built.stretch);
  cache.grid_px = built.grid_px;
  cache.placed = false;
}

// Takes the job's level when it has landed: shown when nearer the view's grid than the shown
// layers, else parked. A level made for inputs since replaced is dropped.
void map_land_level(MapOverlayCache& cache, double grid_px) {
  if (!cache.level_job) return;
  Received<MapLevelBuild> got = cache.level_job->landed.try_receive();
  if (!got.value) {
    if (got.closed) cache.level_job.reset();  // the build failed: the next frame asks again
    return;
  }
  cache.level_job.reset();  // the job's thread only has the wake left to do
  MapLevelBuild& built = *got.value;
  if (built.generation != cache.generation || !cache.decimated) {
    cache.scratch = std::move(built.scratch);
    return;
  }
  const bool nearer =
      map_grid_distance(built.grid_px, grid_px) < map_grid_distance(cache.grid_px, grid_px);
  map_adopt_level(cache, built, nearer, true);
}

MapLevelInputs map_level_inputs(
    const MapOverlayCache& cache, double grid_px,
    const std::optional<std::pair<std::size_t, std::size_t>>& highlight) {
  return {cache.mercator, cache.runs, cache.base,      cache.base_px,
          grid_px,        highlight,  cache.generation};
}

void map_start_level(MapOverlayCache& cache, MapLevelInputs inputs) {
  auto [tx, rx] = make_channel<MapLevelBuild>();
  BackgroundJob<bool> job = start_job<bool>(
      [inputs = std::move(inputs), tx = std::move(tx), scratch = std::move(cache.scratch),
       wake = cache.on_level_ready](std::stop_token stop) mutable -> Result<bool> {
        tx.send(map_build_level(inputs, std::move(scratch), stop));
        if (wake) wake();  // after the send, so the frame it wakes finds the level
        return true;
      });
  cache.level_job.emplace(MapLevelJob{std::move(rx), std::move(job)});
}

void map_place_layer(MapTrackLayer& layer, double scale, double origin_x, double origin_y) {
  layer.screen.resize(layer.cells.size());
  for (std::size_t i = 0; i < layer.cells.size(); ++i) {
    const std::uint64_t c = layer.cells[i];
    layer.screen[i] = {
        static_cast<float>((static_cast<double>(map_cell_x(c)) + 0.5) * scale - origin_x),
        static_cast<float>((static_cast<double>(map_cell_y(c)) + 0.5) * scale - origin_y)};
  }
}

// The vector behind `shared` to write into: its own when no job shares it, else a new one.
template <typename T>
std::vector<T>& map_unshared(std::shared_ptr<std::vector<T>>& shared) {
  if (!shared || shared.use_count() > 1) shared = std::make_shared<std::vector<T>>();
  return *shared;
}

}  // namespace

void update_map_track_cache(MapOverlayCache& cache, const MapTrackRequest& request,
                            const MapTrackView& view) {
  const std::size_t n = request.points.size();
  if (cache.track_version != request.track_version || cache.point_count != n) {
    std::vector<fw::MercatorPoint>& mercator = map_unshared(cache.mercator);
    mercator.resize(n);
    std::transform(request.points.begin(), request.points.end(), mercator.begin(),
                   [](const LonLat& p) { return fw::mercator_of(p); });
    cache.projections += n;
    cache.track_version = request.track_version;
    cache.point_count = n;
    cache.decimated = false;
    cache.runs_ready = false;
  }

  const bool colored = n > 0 && request.values.size() == n;
  const bool same_colors =
      cache.colored == colored &&
      (!colored || (cache.color_lo == request.color_lo && cache.color_hi == request.color_hi));
  if (!cache.decimated || !same_colors) cache.runs_ready = false;
  if (!cache.runs_ready) {
    std::vector<MapRun>& runs = map_unshared(cache.runs);
    if (colored) {
      map_color_runs(request.values, request.color_lo, request.color_hi, runs);
    } else {
      runs.assign(1, MapRun{0, n, -1});
    }
    cache.runs_ready = true;
    cache.decimated = false;
    cache.base_px = 0.0;  // made from the old runs
    cache.base.reset();
  }

  std::optional<std::pair<std::size_t, std::size_t>> highlight = request.highlight;
  if (highlight) highlight->second = std::min(highlight->second, n);
  if (highlight && highlight->first + 1 >= highlight->second) highlight.reset();
  const double grid_px = map_grid_world_px(view.world_px);
  const bool same_inputs = cache.decimated && cache.highlight == highlight && same_colors;
  if (!same_inputs) {
    // Nothing made for the old inputs can be shown: the first layers for these are made now.
    cache.levels.clear();
    ++cache.generation;
    if (cache.level_job) cache.level_job->job.request_stop();
    map_land_level(cache, grid_px);
    MapLevelBuild built =
        map_build_level(map_level_inputs(cache, grid_px, highlight), std::move(cache.scratch), {});
    map_adopt_level(cache, built, true, false);
    ++cache.frame_decimations;
    cache.decimated = true;
    cache.colored = colored;
    cache.color_lo = request.color_lo;
    cache.color_hi = request.color_hi;
    cache.highlight = highlight;
  } else {
    map_land_level(cache, grid_px);
    if (cache.grid_px != grid_px) {
      map_show_nearest_parked(cache, grid_px);
      if (cache.grid_px != grid_px && !cache.level_job) {
        map_start_level(cache, map_level_inputs(cache, grid_px, highlight));
      }
    }
  }

  const double origin_x = view.center.x * view.world_px - view.screen_x;
  const double origin_y = view.center.y * view.world_px - view.screen_y;
  if (!cache.placed || cache.origin_x != origin_x || cache.origin_y != origin_y ||
      cache.placed_px != view.world_px) {
    const double scale = view.world_px / cache.grid_px;
    map_place_layer(cache.track, scale, origin_x, origin_y);
    map_place_layer(cache.stretch, scale, origin_x, origin_y);
    cache.placed = true;
    cache.origin_x = origin_x;
    cache.origin_y = origin_y;
    cache.placed_px = view.world_px;
    ++cache.placements;
  }
}

double map_grid_world_px(double world_px) {
  if (!(world_px > 0.0) || !std::isfinite(world_px)) return world_px;
  constexpr double kSteps = 8.0;  // grids every eighth of a zoom level
  const double zoom = std::log2(world_px / fw::kMapTileSize);
  return fw::kMapTileSize * std::exp2(std::ceil(zoom * kSteps - 1e-9) / kSteps);
}

}  // namespace vexo
