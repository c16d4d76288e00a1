// The 10 m cell index of a reference lap and the nearest-point searches over it.
//
// The search answers exactly as a scan of every point of the growing rings would (closest
// point, ties to the first met, stop once the ring radius covers the best distance). It only
// leaves out work that cannot change that answer: a cell whose square lies farther than the
// best distance known, and runs of a cell's points that the path length proves to be
// farther (two fixes are never farther apart in the plane than the path between them). The
// best distance known may come from a guess near the previous match, so that a query along
// a lap usually reads one cell and a handful of its points.

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/delta_channels.h"
#include "base/numbers.h"
#include "base/saturate.h"

namespace vexo {
namespace {

constexpr double kCellM = 10.0;
constexpr std::int64_t kMaxRing = 40;
// Beyond this a cell number saturates and its square no longer holds its points.
constexpr double kBoundableM = 1e15;

bool boundable_coordinate(double v) {
  return std::abs(v) <= kBoundableM;
}  // false for NaN

std::uint64_t cell_hash(GridCell c) {
  std::uint64_t h = static_cast<std::uint64_t>(c.cx) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint64_t>(c.cy) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return h;
}

std::size_t next_power_of_two(std::size_t n) {
  std::size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

double squared(double v) {
  return v * v;
}

// How far the query lies outside the cell's square along one axis (0 inside).
double gap_to_cell(double q, std::int64_t c) {
  const double lo = kCellM * static_cast<double>(c);
  const double hi = lo + kCellM;
  return std::max({0.0, lo - q, q - hi});
}

struct Best {
  std::size_t index = 0;
  double d2 = 0.0;
  double d = kInf;  // sqrt(d2) once found
  bool found = false;
  bool in_cell = false;  // found in the cell being scanned

  // Closer, or as close and earlier in the current cell (whose points may be met out of
  // order); a point as close in an earlier cell keeps its place.
  void offer(std::size_t k, double k2) {
    if (!found || k2 < d2 || (k2 == d2 && in_cell && k < index))
      *this = {k, k2, std::sqrt(k2), true, true};
  }
};

struct Query {
  double x = 0.0;
  double y = 0.0;
  std::optional<PathWindow> window;
  bool boundable = false;
  double slack = 0.0;                // m
  double bound = kInf;               // m: no answer can be farther than this
  std::optional<std::size_t> guess;  // the point that set `bound`
  GridCell guess_cell;
};

// The current limit beyond which a point cannot become the answer.
double limit(const Query& q, const Best& best) {
  return std::min(q.bound, best.d) + q.slack;
}

// The first position at or after `from` whose path length is at least `s`, found by
// galloping: the runs skipped are usually short.
std::size_t first_at_least(std::span<const CellGrid::Entry> entries, std::size_t from, double s) {
  std::size_t step = 1;
  std::size_t lo = from;
  std::size_t hi = from;
  while (hi < entries.size() && entries[hi].s < s) {
    lo = hi + 1;
    hi += step;
    step <<= 1;
  }
  hi = std::min(hi, entries.size());
  return static_cast<std::size_t>(
      std::partition_point(entries.begin() + static_cast<std::ptrdiff_t>(lo),
                           entries.begin() + static_cast<std::ptrdiff_t>(hi),
                           [s](const CellGrid::Entry& e) { return e.s < s; }) -
      entries.begin());
}

// The squared distance from a point to a run's segment.
double segment_d2(const CellGrid::Run& r, double x, double y) {
  const double wx = x - r.ax;
  const double wy = y - r.ay;
  const double t = std::clamp(wx * r.ux + wy * r.uy, 0.0, r.length);
  return squared(wx - t * r.ux) + squared(wy - t * r.uy);
}

// Every point of the cell in stored order, inside the window.
void scan_cell_plain(const CellGrid::Cell& cell, const Query& q, Best& best) {
  best.in_cell = false;
  for (std::size_t k = 0; k < cell.entries.size(); ++k) {
    const CellGrid::Entry& e = cell.entries[k];
    if (q.window && !(q.window->lo <= e.s && e.s <= q.window->hi)) continue;
    best.offer(cell.indices[k], squared(e.x - q.x) + squared(e.y - q.y));
  }
}

// The first position of [begin, at) after which every path length exceeds `s` (at when
// none does), galloping down from `at`.
std::size_t after_at_most(std::span<const CellGrid::Entry> entries, std::size_t begin,
                          std::size_t at, double s) {
  std::size_t hi = at;
  std::size_t lo = at;
  for (std::size_t step = 1;; step <<= 1) {
    lo = hi - begin > step ? hi - step : begin;
    if (lo == begin || entries[lo].s <= s) break;
    hi = lo;
  }
  return static_cast<std::size_t>(
      std::upper_bound(entries.begin() + static_cast<std::ptrdiff_t>(lo),
                       entries.begin() + static_cast<std::ptrdiff_t>(hi), s,
                       [](double v, const CellGrid::Entry& e) { return v < e.s; }) -
      entries.begin());
}

// The same answer as the plain scan, leaving out the points proven too far: those of a run
// whose box lies beyond the limit, and those the path length rules out. Two fixes are never
// farther apart than the path between them, so past a point at distance d every point closer
// along the path than d - limit is beyond the limit too. The scan runs out both ways from
// the guess when the guess lies in this cell, so that it starts next to the answer.
void scan_cell_bounded(const CellGrid::Cell& cell, GridCell key, const Query& q, Best& best) {
  constexpr std::size_t kBlock = CellGrid::kBlock;
  const std::span<const CellGrid::Entry> entries = cell.entries;
  auto d2_at = [&](std::size_t k) {
    return squared(entries[k].x - q.x) + squared(entries[k].y - q.y);
  };
  // The run holding entry k, when it lies beyond `lim`: how far beyond, or only some
  // positive amount when that is `enough` (which spares the square root).
  auto run_beyond = [&](std::size_t k, double lim, double enough) -> double {
    const CellGrid::Run& r = cell.runs[(cell.offset + k) / kBlock];
    const double d2 = segment_d2(r, q.x, q.y);
    const double reach = lim + r.spread;
    if (!(d2 > squared(reach))) return 0.0;
    if (d2 <= squared(reach + enough)) return std::min(enough, std::sqrt(d2) - reach);
    return std::sqrt(d2) - reach;
  };
  std::size_t begin = 0;
  std::size_t end = entries.size();
  // Usually the window holds the whole cell.
  if (q.window && !(q.window->lo <= entries.front().s && entries.back().s <= q.window->hi)) {
    begin = first_at_least(entries, 0, q.window->lo);
    end = static_cast<std::size_t>(
        std::partition_point(entries.begin() + static_cast<std::ptrdiff_t>(begin), entries.end(),
                             [hi = q.window->hi](const CellGrid::Entry& e) { return e.s <= hi; }) -
        entries.begin());
  }
  std::size_t pivot = begin;
  if (q.guess && key == q.guess_cell) {
    pivot = static_cast<std::size_t>(
        std::lower_bound(cell.indices.begin(), cell.indices.end(), *q.guess) -
        cell.indices.begin());
    pivot = std::clamp(pivot, begin, end);
  }
  best.in_cell = false;

  for (std::size_t k = pivot; k < end;) {
    const std::size_t run_end =
        std::min(end, ((cell.offset + k) / kBlock + 1) * kBlock - cell.offset);
    const double next_gap = run_end < end ? entries[run_end].s - entries[k].s : 0.0;
    const double beyond = run_beyond(k, limit(q, best), next_gap);
    if (beyond > 0.0) {
      const double s = entries[k].s + beyond;
      k = run_end < end && entries[run_end].s >= s ? run_end : first_at_least(entries, run_end, s);
      continue;
    }
    for (; k < run_end; ++k) best.offer(cell.indices[k], d2_at(k));
  }
  for (std::size_t k = pivot; k > begin;) {
    const std::size_t at = k - 1;
    const std::size_t run_first = (cell.offset + at) / kBlock * kBlock;
    const std::size_t run_begin =
        std::max(begin, run_first > cell.offset ? run_first - cell.offset : 0);
    const double prev_gap = run_begin > begin ? entries[at].s - entries[run_begin - 1].s : 0.0;
    const double beyond = run_beyond(at, limit(q, best), prev_gap);
    if (beyond > 0.0) {
      const double s = entries[at].s - beyond;
      k = std::min(run_begin, after_at_most(entries, begin, run_begin, s));
      continue;
    }
    for (std::size_t b = k; b-- > run_begin;) best.offer(cell.indices[b], d2_at(b));
    k = run_begin;
  }
}

// The squared distance of a point when it is inside the window and within the rings.
std::optional<double> guess_distance(const DeltaReference& ref, std::size_t k, GridCell centre,
                                     const Query& q) {
  if (k >= ref.points.size()) return std::nullopt;
  const RefPoint& p = ref.points[k];
  if (q.window && !(q.window->lo <= p.s && p.s <= q.window->hi)) return std::nullopt;
  const GridCell c = grid_cell_of(p.x, p.y);
  // Differences as doubles: the cells may sit at the saturated ends of the range.
  if (std::abs(static_cast<double>(c.cx) - static_cast<double>(centre.cx)) > kMaxRing ||
      std::abs(static_cast<double>(c.cy) - static_cast<double>(centre.cy)) > kMaxRing)
    return std::nullopt;
  return squared(p.x - q.x) + squared(p.y - q.y);
}

// From a previous match, walks along the reference while points get closer: a good first
// bound for the search when successive queries follow the lap.
std::optional<std::size_t> walk_closer(const DeltaReference& ref, std::size_t from, double x,
                                       double y, std::optional<PathWindow> window) {
  constexpr int kMaxSteps = 64;
  const std::vector<RefPoint>& pts = ref.points;
  if (from >= pts.size()) return std::nullopt;
  auto d2 = [&](std::size_t k) { return squared(pts[k].x - x) + squared(pts[k].y - y); };
  auto inside = [&](std::size_t k) {
    return !window || (window->lo <= pts[k].s && pts[k].s <= window->hi);
  };
  std::size_t k = from;
  double best = d2(k);
  for (int step = 0; step < kMaxSteps && k + 1 < pts.size() && inside(k + 1); ++step) {
    const double next = d2(k + 1);
    if (!(next < best)) break;
    best = next;
    ++k;
  }
  if (k == from) {
    for (int step = 0; step < kMaxSteps && k > 0 && inside(k - 1); ++step) {
      const double prev = d2(k - 1);
      if (!(prev < best)) break;
      best = prev;
      --k;
    }
  }
  return k;
}

std::optional<std::size_t> nearest(const DeltaReference& ref, double x, double y,
                                   std::optional<PathWindow> window,
                                   std::optional<std::size_t> guess) {
  const CellGrid& grid = ref.grid;
  if (grid.empty()) return std::nullopt;
  const GridCell centre = grid_cell_of(x, y);
  Query q{x, y, window, false, 0.0, kInf};
  q.boundable = grid.boundable() && boundable_coordinate(x) && boundable_coordinate(y) &&
                (!window || (std::isfinite(window->lo) && std::isfinite(window->hi)));
  if (q.boundable) {
    q.slack = grid.slack() + 1e-12 * (std::abs(x) + std::abs(y));
    if (guess) {
      if (const auto d2 = guess_distance(ref, *guess, centre, q)) {
        q.bound = std::sqrt(*d2);
        q.guess = guess;
        q.guess_cell = grid_cell_of(ref.points[*guess].x, ref.points[*guess].y);
      }
    }
  }
  Best best;
  for (std::int64_t r = 0; r <= kMaxRing; ++r) {
    for (std::int64_t i = -r; i <= r; ++i) {
      std::int64_t cx = 0;
      if (__builtin_add_overflow(centre.cx, i, &cx)) continue;  // no point lies there
      const bool side = i == -r || i == r;
      const double gx = q.boundable ? gap_to_cell(x, cx) : 0.0;
      if (q.boundable && gx > limit(q, best)) continue;
      for (std::int64_t j = -r; j <= r; j += side || r == 0 ? 1 : 2 * r) {
        std::int64_t cy = 0;
        if (__builtin_add_overflow(centre.cy, j, &cy)) continue;
        if (q.boundable && squared(gx) + squared(gap_to_cell(y, cy)) > squared(limit(q, best)))
          continue;
        const CellGrid::Cell cell = grid.find({cx, cy});
        if (cell.indices.empty()) continue;
        if (q.boundable)
          scan_cell_bounded(cell, {cx, cy}, q, best);
        else
          scan_cell_plain(cell, q, best);
      }
    }
    if (best.found && kCellM * static_cast<double>(r) >= std::sqrt(best.d2)) return best.index;
  }
  if (best.found) return best.index;
  return std::nullopt;
}

}  // namespace

GridCell grid_cell_of(double x, double y) {
  return {saturating_cast<std::int64_t>(std::floor(x / kCellM)),
          saturating_cast<std::int64_t>(std::floor(y / kCellM))};
}

CellGrid::CellGrid(std::span<const RefPoint> points) {
  const std::size_t n = points.size();
  if (n == 0 || n > std::numeric_limits<std::uint32_t>::max()) return;
  auto key_of = [&](std::size_t k) { return grid_cell_of(points[k].x, points[k].y); };
  std::size_t runs = 0;
  GridCell previous;
  for (std::size_t k = 0; k < n; ++k) {
    const GridCell key = key_of(k);
    if (k == 0 || !(key == previous)) ++runs;
    previous = key;
  }
  // Consecutive fixes mostly share a cell, so the runs bound the number of cells closely.
  slots_.resize(next_power_of_two(2 * runs));
  mask_ = slots_.size() - 1;
  std::vector<std::uint32_t> slot_of_point(n);
  lo_ = hi_ = key_of(0);
  for (std::size_t k = 0; k < n; ++k) {
    const GridCell key = key_of(k);
    std::uint64_t h = cell_hash(key) & mask_;
    while (slots_[h].count != 0 && !(slots_[h].key == key)) h = (h + 1) & mask_;
    if (slots_[h].count == 0) {
      slots_[h].key = key;
      ++cells_;
      lo_ = {std::min(lo_.cx, key.cx), std::min(lo_.cy, key.cy)};
      hi_ = {std::max(hi_.cx, key.cx), std::max(hi_.cy, key.cy)};
    }
    ++slots_[h].count;
    slot_of_point[k] = static_cast<std::uint32_t>(h);
  }
  std::uint32_t begin = 0;
  for (Slot& s : slots_) {
    s.begin = begin;
    begin += s.count;
  }
  indices_.resize(n);
  entries_.resize(n);
  std::vector<std::uint32_t> filled(slots_.size(), 0);
  double extent = 0.0;
  boundable_ = true;
  for (std::size_t k = 0; k < n; ++k) {
    const RefPoint& p = points[k];
    const std::uint32_t h = slot_of_point[k];
    const std::uint32_t at = slots_[h].begin + filled[h]++;
    indices_[at] = static_cast<std::uint32_t>(k);
    entries_[at] = {p.x, p.y, p.s};
    if (!boundable_coordinate(p.x) || !boundable_coordinate(p.y) || !std::isfinite(p.s) ||
        (k > 0 && !(p.s >= points[k - 1].s)))
      boundable_ = false;
    extent = std::max(extent, std::abs(p.x) + std::abs(p.y) + std::abs(p.s));
  }
  runs_.resize((n + kBlock - 1) / kBlock);
  for (std::size_t b = 0; b < runs_.size(); ++b) {
    const std::size_t first = b * kBlock;
    const std::size_t last = std::min(n, first + kBlock) - 1;
    Run run{entries_[first].x, entries_[first].y, 0.0, 0.0, 0.0, 0.0};
    const double vx = entries_[last].x - run.ax;
    const double vy = entries_[last].y - run.ay;
    run.length = std::sqrt(vx * vx + vy * vy);
    if (run.length > 0.0) {
      run.ux = vx / run.length;
      run.uy = vy / run.length;
    } else {
      run.length = 0.0;  // NaN too: the run is then bounded around its first point
    }
    for (std::size_t at = first; at <= last; ++at) {
      run.spread = std::max(run.spread, std::sqrt(segment_d2(run, entries_[at].x, entries_[at].y)));
    }
    runs_[b] = run;
  }
  // Rounding of the coordinates and of the summed path length, with a wide margin.
  slack_ = 1e-6 + (1e-12 + 1e-15 * static_cast<double>(n)) * extent;
}

const CellGrid::Slot* CellGrid::slot_of(GridCell key) const {
  if (cells_ == 0 || key.cx < lo_.cx || key.cx > hi_.cx || key.cy < lo_.cy || key.cy > hi_.cy)
    return nullptr;
  std::uint64_t h = cell_hash(key) & mask_;
  while (slots_[h].count != 0) {
    if (slots_[h].key == key) return &slots_[h];
    h = (h + 1) & mask_;
  }
  return nullptr;
}

CellGrid::Cell CellGrid::find(GridCell key) const {
  const Slot* s = slot_of(key);
  if (!s) return {};
  return {std::span<const std::uint32_t>(indices_).subspan(s->begin, s->count),
          std::span<const Entry>(entries_).subspan(s->begin, s->count), s->begin, runs_};
}

std::optional<std::size_t> nearest_reference_point(const DeltaReference& reference, double x,
                                                   double y, std::optional<PathWindow> window) {
  return nearest(reference, x, y, window, std::nullopt);
}

MatchQuery match_query(const GpsMatcher& matcher, double latitude, double longitude) {
  const DeltaReference& ref = *matcher.reference;
  const double length = ref.points.empty() ? 1.0 : std::max(ref.points.back().s, 1.0);
  return {(longitude - ref.lon0) * ref.kx,
          (latitude - ref.lat0) * ref.ky,
          {matcher.s_prev - 0.02 * length, matcher.s_prev + 0.25 * length}};
}

std::optional<std::size_t> match_reference_point(GpsMatcher& matcher, double latitude,
                                                 double longitude) {
  if (!matcher.reference) return std::nullopt;
  const DeltaReference& ref = *matcher.reference;
  const auto [x, y, window] = match_query(matcher, latitude, longitude);
  // Copied by name: clang before 16 refuses a structured binding captured by reference.
  auto guess = [&, x = x, y = y](std::optional<PathWindow> w) -> std::optional<std::size_t> {
    if (!matcher.last_match) return std::nullopt;
    return walk_closer(ref, *matcher.last_match, x, y, w);
  };
  auto found = [&](std::size_t k) {
    matcher.s_prev = ref.points[k].s;
    matcher.misses = 0;
    matcher.last_match = k;
    return k;
  };
  if (const auto k = nearest(ref, x, y, window, guess(window))) return found(*k);
  ++matcher.misses;
  if (matcher.misses < kMissesBeforeWholeSearch) return std::nullopt;
  if (const auto k = nearest(ref, x, y, std::nullopt, guess(std::nullopt))) return found(*k);
  return std::nullopt;
}

}  // namespace vexo
