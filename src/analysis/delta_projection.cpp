// Fixes projected on the segments of the reference path, so that the reference time is read
// between its fixes rather than at the nearest one (which would step on the GPS period).
//
// The candidates are the segments touching a point the nearest-point search may consider;
// the tree of boxes leaves out every run of segments whose box lies farther than the best
// segment known, starting from a guess next to the previous match.

#include <algorithm>
#include <cmath>

#include "analysis/delta_channels.h"
#include "base/numbers.h"

namespace vexo {
namespace {

constexpr double kCellSizeM = 10.0;
constexpr double kRingCells = 40.0;
// Beyond this a cell number saturates and the boxes no longer bound their points safely.
constexpr double kBoundedM = 1e15;

using Point = PathTree::Point;
using Node = PathTree::Node;

struct Foot {
  double d2 = 0.0;
  double u = 0.0;
};

Foot foot_on(const Point& a, const Point& b, double x, double y) {
  const double vx = b.x - a.x;
  const double vy = b.y - a.y;
  const double wx = x - a.x;
  const double wy = y - a.y;
  const double len2 = vx * vx + vy * vy;
  const double u = len2 > 0.0 ? std::clamp((wx * vx + wy * vy) / len2, 0.0, 1.0) : 0.0;
  const double dx = wx - u * vx;
  const double dy = wy - u * vy;
  return {dx * dx + dy * dy, u};
}

double box_d2(const Node& n, double x, double y) {
  const double dx = std::max({0.0, n.x0 - x, x - n.x1});
  const double dy = std::max({0.0, n.y0 - y, y - n.y1});
  return dx * dx + dy * dy;
}

// A lower bound on the squared distance from (x, y) to the run's segments, exact enough to
// compare with `reach` (whose root is `reach_root`): the farther of its box and of its chord
// less the spread. The chord is measured only when the box is in reach, and its root taken
// only when the run is in reach too.
double node_d2(const Node& n, double x, double y, double reach, double reach_root) {
  const double box = box_d2(n, x, y);
  if (box > reach) return box;
  const double vx = n.b.x - n.a.x;
  const double vy = n.b.y - n.a.y;
  const double wx = x - n.a.x;
  const double wy = y - n.a.y;
  const double u = std::clamp((wx * vx + wy * vy) * n.inv_length2, 0.0, 1.0);
  const double dx = wx - u * vx;
  const double dy = wy - u * vy;
  const double chord_d2 = dx * dx + dy * dy;
  if (!(chord_d2 < kInf)) return box;  // overflowed: the box alone still bounds the run
  const double slack = n.spread + 1e-12 * (std::abs(x) + std::abs(y));
  const double edge = reach_root + slack;
  if (chord_d2 > edge * edge) return chord_d2;  // farther than reach_root beyond the slack
  const double chord = std::sqrt(chord_d2) - slack;
  return std::max(box, chord > 0.0 ? chord * chord : 0.0);
}

// What a query may consider: points [lo, hi] by the window, cells within the rings.
struct Scope {
  const DeltaReference* ref = nullptr;
  double x = 0.0;
  double y = 0.0;
  std::size_t lo = 0;  // points
  std::size_t hi = 0;
  GridCell centre;
  // The ring square in metres: a box outside it holds no point to consider.
  double sx0 = 0.0, sy0 = 0.0, sx1 = 0.0, sy1 = 0.0;

  // Strictly inside the ring square by more than the rounding of a cell number: points
  // there need no cell computed. Empty unless set.
  double ix0 = 1.0, iy0 = 1.0, ix1 = 0.0, iy1 = 0.0;

  // Set only for the plain scan, where the window is not known to be a run of points.
  std::optional<PathWindow> window;

  bool point_ok(std::size_t e) const {
    if (e < lo || e > hi) return false;
    const RefPoint& p = ref->points[e];
    if (window && !(window->lo <= p.s && p.s <= window->hi)) return false;
    if (ix0 <= p.x && p.x <= ix1 && iy0 <= p.y && p.y <= iy1) return true;
    const GridCell c = grid_cell_of(p.x, p.y);
    // Differences as doubles: the cells may sit at the saturated ends of the range.
    return std::abs(static_cast<double>(c.cx) - static_cast<double>(centre.cx)) <= kRingCells &&
           std::abs(static_cast<double>(c.cy) - static_cast<double>(centre.cy)) <= kRingCells;
  }
  bool segment_ok(std::size_t j) const { return point_ok(j) || point_ok(j + 1); }
  // The segments touching a point of [lo, hi].
  std::size_t first_segment() const { return lo > 0 ? lo - 1 : 0; }
  std::size_t last_segment() const { return std::min(hi, ref->points.size() - 2); }
};

struct BestSegment {
  std::size_t segment = 0;
  Foot foot;
  bool found = false;
  // Closer, or as close and lower: the tree is not walked in segment order.
  void offer(std::size_t j, const Foot& f, const Scope& scope) {
    if (found && !(f.d2 < foot.d2 || (f.d2 == foot.d2 && j < segment))) return;
    if (!scope.segment_ok(j)) return;
    *this = {j, f, true};
  }
  // Rounding room, so that a box as near as the best is never passed over.
  double reach() const { return found ? foot.d2 * (1.0 + 1e-9) + 1e-12 : kInf; }
};

// The plain answer, for coordinates the boxes cannot bound or path lengths out of order: the
// first candidate, then each strictly closer one.
BestSegment scan_all(const Scope& scope) {
  BestSegment best;
  const auto pts = scope.ref->path.points();
  for (std::size_t j = scope.first_segment(); j <= scope.last_segment(); ++j) {
    if (!scope.segment_ok(j)) continue;
    const Foot f = foot_on(pts[j], pts[j + 1], scope.x, scope.y);
    if (!best.found || f.d2 < best.foot.d2) best = {j, f, true};
  }
  return best;
}

// From the guess, along the path while the segments get closer: a tight first bound.
void walk_from(std::size_t guess, const Scope& scope, BestSegment& best) {
  constexpr int kMaxSteps = 64;
  const auto pts = scope.ref->path.points();
  const std::size_t first = scope.first_segment();
  const std::size_t last = scope.last_segment();
  std::size_t j = std::clamp(guess, first, last);
  auto at = [&](std::size_t k) { return foot_on(pts[k], pts[k + 1], scope.x, scope.y); };
  best.offer(j, at(j), scope);
  if (!best.found) return;
  for (int step = 0; step < kMaxSteps && j < last; ++step, ++j) {
    const Foot next = at(j + 1);
    if (!(next.d2 < best.foot.d2) || !scope.segment_ok(j + 1)) break;
    best = {j + 1, next, true};
  }
  if (best.segment != std::clamp(guess, first, last)) return;
  for (int step = 0; step < kMaxSteps && j > first; ++step, --j) {
    const Foot prev = at(j - 1);
    if (!(prev.d2 < best.foot.d2) || !scope.segment_ok(j - 1)) break;
    best = {j - 1, prev, true};
  }
}

// Every segment of the subtree under `top` that may beat the best known, nearer boxes first.
void search_below(std::size_t top, const Scope& scope, BestSegment& best) {
  const PathTree& tree = scope.ref->path;
  const auto nodes = tree.nodes();
  const auto pts = tree.points();
  const std::size_t first = scope.first_segment();
  const std::size_t last = scope.last_segment();
  auto worth = [&](const Node& n) {
    return n.end > first && n.begin <= last && n.x0 <= n.x1 && n.x1 >= scope.sx0 &&
           n.x0 <= scope.sx1 && n.y1 >= scope.sy0 && n.y0 <= scope.sy1;
  };
  if (!worth(nodes[top])) return;
  std::size_t stack[128];
  double stack_d2[128];
  std::size_t depth = 0;
  double reach = best.reach();
  double reach_root = std::sqrt(reach);
  stack[depth] = top;
  stack_d2[depth++] = node_d2(nodes[top], scope.x, scope.y, reach, reach_root);
  while (depth > 0) {
    --depth;
    const std::size_t k = stack[depth];
    if (stack_d2[depth] > reach) continue;
    const Node& n = nodes[k];
    if (k >= tree.first_leaf()) {
      const std::size_t b = std::max<std::size_t>(n.begin, first);
      const std::size_t e = std::min<std::size_t>(n.end, last + 1);
      for (std::size_t j = b; j < e; ++j)
        best.offer(j, foot_on(pts[j], pts[j + 1], scope.x, scope.y), scope);
      if (best.reach() < reach) {
        reach = best.reach();
        reach_root = std::sqrt(reach);
      }
      continue;
    }
    const Node& a = nodes[2 * k];
    const Node& c = nodes[2 * k + 1];
    const double da = worth(a) ? node_d2(a, scope.x, scope.y, reach, reach_root) : kInf;
    const double dc = worth(c) ? node_d2(c, scope.x, scope.y, reach, reach_root) : kInf;
    // The nearer child goes on top, to be opened first.
    const bool a_first = da <= dc;
    const std::size_t near = a_first ? 2 * k : 2 * k + 1;
    const std::size_t far = a_first ? 2 * k + 1 : 2 * k;
    const double dn = std::min(da, dc);
    const double df = std::max(da, dc);
    if (df <= reach && df < kInf) {
      stack[depth] = far;
      stack_d2[depth++] = df;
    }
    if (dn <= reach && dn < kInf) {
      stack[depth] = near;
      stack_d2[depth++] = dn;
    }
  }
}

// With a first match, from its leaf up towards the root, opening at each step only the other
// half of the parent: the boxes next to the match are the likely ones, the far halves are
// cut at their top. The climb stops at a node whose middle half holds the best and lies
// more than twice its distance from the rest of the path: any segment outside is then
// farther than the best, by the triangle inequality. Without a first match, from the root.
BestSegment search_tree(const Scope& scope, std::optional<std::size_t> guess) {
  const PathTree& tree = scope.ref->path;
  BestSegment best;
  if (guess) walk_from(*guess, scope, best);
  if (!best.found) {
    search_below(1, scope, best);
    return best;
  }
  const auto clearances = tree.clearances();
  const double room = 1e-12 * (std::abs(scope.x) + std::abs(scope.y));
  std::size_t k = tree.first_leaf() + best.segment / PathTree::kLeaf;
  search_below(k, scope, best);
  while (k > 1) {
    search_below(k ^ 1, scope, best);
    k >>= 1;
    if (k >= clearances.size()) continue;
    const PathTree::Clearance& c = clearances[k];
    if (best.segment < c.begin || best.segment >= c.end) continue;
    const double half = 0.5 * (c.metres - room);
    if (half > 0.0 && best.reach() < half * half) break;
  }
  return best;
}

// The first point whose `s` is not below `v` (with `inclusive`: not above it), found by
// doubling steps out from `hint` and halving back: as std::lower_bound (std::upper_bound)
// over the whole lap, in a few steps when the answer is near the hint.
std::size_t partition_from(std::span<const RefPoint> pts, double v, bool inclusive,
                           std::size_t hint) {
  auto before = [&](std::size_t k) { return inclusive ? pts[k].s <= v : pts[k].s < v; };
  const std::size_t n = pts.size();
  hint = std::min(hint, n);
  std::size_t lo = 0;  // the answer lies in [lo, hi]
  std::size_t hi = n;
  if (hint < n && before(hint)) {
    lo = hint + 1;
    for (std::size_t step = 1; hint + step < n; step *= 2) {
      if (!before(hint + step)) {
        hi = hint + step;
        break;
      }
      lo = hint + step + 1;
    }
  } else {
    hi = hint;
    for (std::size_t step = 1; step <= hint; step *= 2) {
      if (before(hint - step)) {
        lo = hint - step + 1;
        break;
      }
      hi = hint - step;
    }
  }
  const auto it = pts.begin();
  auto mid = inclusive ? std::upper_bound(it + lo, it + hi, v,
                                          [](double s, const RefPoint& p) { return s < p.s; })
                       : std::lower_bound(it + lo, it + hi, v,
                                          [](const RefPoint& p, double s) { return p.s < s; });
  return static_cast<std::size_t>(mid - it);
}

bool bounded(double v) {
  return std::abs(v) <= kBoundedM;
}  // false for NaN

}  // namespace

std::optional<PathMatch> nearest_reference_segment(const DeltaReference& reference, double x,
                                                   double y, std::optional<PathWindow> window,
                                                   std::optional<std::size_t> guess,
                                                   WindowEnds* ends) {
  const std::vector<RefPoint>& pts = reference.points;
  if (pts.size() < 2 || reference.path.segment_count() != pts.size() - 1) return std::nullopt;
  Scope scope{&reference, x, y, 0, pts.size() - 1, grid_cell_of(x, y)};
  const bool boundable = reference.grid.boundable() && bounded(x) && bounded(y) &&
                         (!window || (std::isfinite(window->lo) && std::isfinite(window->hi)));
  BestSegment best;
  if (boundable) {
    if (window) {
      // Path lengths never decrease along the points, so the window is a run of them.
      WindowEnds found;
      found.first = partition_from(pts, window->lo, false, ends ? ends->first : 0);
      found.after = partition_from(pts, window->hi, true, ends ? ends->after : pts.size());
      if (ends) *ends = found;
      scope.lo = found.first;
      const std::size_t after = found.after;
      if (after == 0 || scope.lo >= after) return std::nullopt;
      scope.hi = after - 1;
    }
    scope.sx0 = kCellSizeM * (static_cast<double>(scope.centre.cx) - kRingCells);
    scope.sx1 = kCellSizeM * (static_cast<double>(scope.centre.cx) + kRingCells + 1.0);
    scope.sy0 = kCellSizeM * (static_cast<double>(scope.centre.cy) - kRingCells);
    scope.sy1 = kCellSizeM * (static_cast<double>(scope.centre.cy) + kRingCells + 1.0);
    const double margin = 1e-9 * (std::abs(scope.sx0) + std::abs(scope.sx1) + std::abs(scope.sy0) +
                                  std::abs(scope.sy1) + 1.0);
    scope.ix0 = scope.sx0 + margin;
    scope.ix1 = scope.sx1 - margin;
    scope.iy0 = scope.sy0 + margin;
    scope.iy1 = scope.sy1 - margin;
    best = search_tree(scope, guess);
  } else {
    scope.window = window;
    best = scan_all(scope);
  }
  if (!best.found) return std::nullopt;
  const RefPoint& a = pts[best.segment];
  const RefPoint& b = pts[best.segment + 1];
  const double u = best.foot.u;
  return PathMatch{best.segment, u, a.t + u * (b.t - a.t), a.s + u * (b.s - a.s)};
}

std::optional<PathMatch> match_reference_segment(GpsMatcher& matcher, double latitude,
                                                 double longitude) {
  if (!matcher.reference) return std::nullopt;
  const DeltaReference& ref = *matcher.reference;
  const auto [x, y, window] = match_query(matcher, latitude, longitude);
  auto found = [&](const PathMatch& m) {
    matcher.s_prev = m.s;
    matcher.misses = 0;
    matcher.last_match = m.segment;
    return m;
  };
  if (const auto m =
          nearest_reference_segment(ref, x, y, window, matcher.last_match, &matcher.window_ends))
    return found(*m);
  ++matcher.misses;
  if (matcher.misses < kMissesBeforeWholeSearch) return std::nullopt;
  if (const auto m = nearest_reference_segment(ref, x, y, std::nullopt, matcher.last_match))
    return found(*m);
  return std::nullopt;
}

}  // namespace vexo
