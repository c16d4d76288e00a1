#include "map_model/ground_raster.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "base/saturate.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexo {
namespace {

// Short lists (most rows of most shapes) sort faster by insertion.
void sort_crossings(std::span<float> xs) {
  if (xs.size() > 20) {
    std::sort(xs.begin(), xs.end());
    return;
  }
  for (std::size_t i = 1; i < xs.size(); ++i) {
    const float v = xs[i];
    std::size_t j = i;
    for (; j > 0 && xs[j - 1] > v; --j) xs[j] = xs[j - 1];
    xs[j] = v;
  }
}

bool finite_point(const GroundPoint& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// The 64-bit form of a crossing whose 32-bit form overflowed; rare, so out of the row loops.
[[gnu::noinline]] float wide_crossing(const GroundPoint& a, const GroundPoint& b, float yc) {
  const double xd = static_cast<double>(a.x) +
                    (static_cast<double>(b.x) - a.x) *
                        ((static_cast<double>(yc) - a.y) / (static_cast<double>(b.y) - a.y));
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(xd, -kFloatMax, kFloatMax));
}

// The crossing of an edge with the line y = yc. Large finite coordinates can overflow the
// 32-bit form to infinity or NaN, which would poison the sort; the 64-bit form cannot.
float edge_crossing(const GroundPoint& a, const GroundPoint& b, float yc) {
  const float x = a.x + (b.x - a.x) * ((yc - a.y) / (b.y - a.y));
  if (std::isfinite(x)) [[likely]]
    return x;
  return wide_crossing(a, b, yc);
}

// A span's columns are limited to the image's width; the limit's 64-bit form is made once
// a fill rather than once a span.
struct Columns {
  explicit Columns(std::uint64_t w) : width(w), limit(static_cast<double>(w)) {}
  std::uint64_t width;
  double limit;
};

// The integer part of a positive float below the column limit (so the cast is defined).
// Most columns fit 32 bits, whose conversion is one instruction.
std::uint64_t truncate_column(float v) {
  if (v < 2147483648.0f) return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
  return static_cast<std::uint64_t>(v);
}

// First column of a span: the start truncates; clamped before the cast.
std::uint64_t span_begin(float a, const Columns& columns) {
  if (!(a > 0.0f)) return 0;
  if (static_cast<double>(a) >= columns.limit) return columns.width;
  return truncate_column(a);
}

// One past the last column: the end rounds up, then is limited to the width. A float's
// integer part is itself a float, so comparing it with the value tells whether to round.
std::uint64_t span_end(float b, const Columns& columns) {
  if (!(b > 0.0f)) return 0;
  if (static_cast<double>(b) >= columns.limit) return columns.width;
  const std::uint64_t whole = truncate_column(b);
  const std::uint64_t up = whole + (static_cast<float>(whole) < b ? 1 : 0);
  return std::min(up, columns.width);
}

struct Edge {
  float top, bottom;  // the smaller and the larger y
  GroundPoint a, b;   // as given, so the crossing is computed as in the plain scan
};

// The caller's lists, reused row after row and fill after fill.
struct FillScratch {
  std::vector<float> xs;
  std::vector<Edge> edges;
  std::vector<std::size_t> active;
};

// Sorts a row's crossings and hands their pairs' spans to `emit`.
template <class Emit>
void emit_row(std::uint64_t r, std::span<float> xs, const Columns& columns, Emit& emit) {
  sort_crossings(xs);
  for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
    const std::uint64_t begin = span_begin(xs[k], columns);
    const std::uint64_t end = span_end(xs[k + 1], columns);
    if (begin < end) emit(r, begin, end);
  }
}

struct RowRange {
  std::uint64_t first = 1, last = 0;  // both included; empty when first > last
};

// The rows a fill visits: from floor of the smallest y (at least 0) to ceil of the largest,
// limited to the image. Non-finite y values are left out; with none left, no row.
[[gnu::always_inline]] inline RowRange row_range(float lo, float hi, std::uint64_t height) {
  if (!std::isfinite(lo) || height == 0) return {};
  const double first_row = std::max(std::floor(static_cast<double>(lo)), 0.0);
  const double last_row = std::max(std::ceil(static_cast<double>(hi)), 0.0);
  const std::uint64_t max_row = height - 1;
  if (first_row > static_cast<double>(max_row)) return {};
  return {saturating_cast<std::uint64_t>(first_row),
          std::min(max_row, saturating_cast<std::uint64_t>(last_row))};
}

// r + 0.5 as a 32-bit float. Below 2^23 it is exact in 32 bits, which spares the trip
// through 64 bits; above, that trip rounds it as the plain rule says.
float row_centre(std::uint64_t r) {
  if (r < (std::uint64_t{1} << 23)) return static_cast<float>(static_cast<std::uint32_t>(r)) + 0.5f;
  return static_cast<float>(static_cast<double>(r) + 0.5);
}

// Strokes are made of thousands of quadrilaterals and octagons a few pixels across, where
// the general scan's per-row pass over every edge and its crossing list dominate. A ring
// whose y rises once and falls once around it (every convex ring) is cut by a row's centre
// line on exactly one rising and one falling edge: the rising edges' half-open ranges
// [top, bottom) tile [lowest y, highest y) without overlap, and so do the falling ones.
// Walking the two chains from a lowest point finds the very edges the general crossing
// test would, and the crossings, their order and the span ends come from the same
// functions, so the spans are identical. The rise-and-fall shape is checked on the given
// floats, never assumed.

// Position after and before i on a ring of n points; N is n when known at compile time
// (the stroke's quadrilaterals and octagons), which turns both into masks.
template <std::size_t N>
std::size_t ring_next(std::size_t i, std::size_t n) {
  if constexpr (N != 0) return (i + 1) % N;
  return i + 1 == n ? 0 : i + 1;
}
template <std::size_t N>
std::size_t ring_prev(std::size_t i, std::size_t n) {
  if constexpr (N != 0) return (i + N - 1) % N;
  return i == 0 ? n - 1 : i - 1;
}

template <std::size_t N, class Emit>
void walk_chains(std::uint64_t width, std::uint64_t height, std::span<const GroundPoint> ring,
                 std::size_t lowest, float lo, float hi, Emit& emit);

// Fills a single ring by its two chains. Returns false, having emitted nothing, when the
// ring has a non-finite point or rises more than once; the general scan then runs. The
// checks are written as selects rather than branches: over thousands of tiny shapes of
// varied orientation, mispredicted branches would cost more than the arithmetic.
template <std::size_t N, class Emit>
bool chain_fill(std::uint64_t width, std::uint64_t height, std::span<const GroundPoint> ring,
                Emit& emit) {
  const std::size_t n = N != 0 ? N : ring.size();
  if (n < 3) return false;
  std::size_t lowest = 0;
  float lo = ring[0].y;
  float hi = ring[0].y;
  bool finite = true;
  int last_turn = 0;  // of the ring's last edge that is not horizontal
  for (std::size_t i = 0; i < n; ++i) {
    const GroundPoint& a = ring[i];
    const float by = ring[ring_next<N>(i, n)].y;
    finite &= finite_point(a);
    lowest = a.y < lo ? i : lowest;
    lo = std::min(lo, a.y);
    hi = std::max(hi, a.y);
    const int turn = int{a.y < by} - int{a.y > by};
    last_turn = turn != 0 ? turn : last_turn;
  }
  if (!finite) return false;
  if (last_turn == 0) return true;  // flat: no edge crosses any row
  // Changes of direction around the ring, horizontal edges keeping the one before them.
  int turns = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float ay = ring[i].y;
    const float by = ring[ring_next<N>(i, n)].y;
    const int turn = int{ay < by} - int{ay > by};
    const int now = turn != 0 ? turn : last_turn;
    turns += int{now != last_turn};
    last_turn = now;
  }
  if (turns > 2) return false;
  walk_chains<N>(width, height, ring, lowest, lo, hi, emit);
  return true;
}

// The spans of a ring of finite points that rises once and falls once, from a lowest
// point and the smallest and largest y.
template <std::size_t N, class Emit>
void walk_chains(std::uint64_t width, std::uint64_t height, std::span<const GroundPoint> ring,
                 std::size_t lowest, float lo, float hi, Emit& emit) {
  const std::size_t n = N != 0 ? N : ring.size();
  const RowRange rows = row_range(lo, hi, height);
  if (width == 0 || rows.first > rows.last) return;
  // Rows whose centre lies in [lo, hi) are exactly those the chains cross (the others have
  // no crossing in the general scan either): floor(lo) + 0.5 may lie short of lo, and
  // ceil(hi) + 0.5 never lies short of hi, ceil(hi) - 0.5 sometimes does not either.
  std::uint64_t first = rows.first + std::uint64_t{row_centre(rows.first) < lo};
  std::uint64_t last = rows.last;
  last -= std::uint64_t{last > first && !(row_centre(last) < hi)};
  last -= std::uint64_t{last > first && !(row_centre(last) < hi)};
  if (first > last) return;
  const Columns columns(width);
  // Going forward from the lowest point climbs the rising chain, going backward climbs the
  // falling one; both reach hi, so for a centre below hi neither walk passes the top.
  std::size_t up = lowest;    // rising edge (up, up_to)
  std::size_t down = lowest;  // falling edge (down_from, down)
  std::size_t up_to = ring_next<N>(up, n);
  std::size_t down_from = ring_prev<N>(down, n);
  for (std::uint64_t r = first; r <= last; ++r) {
    const float yc = row_centre(r);
    if (!(yc < hi)) break;  // only where centres above 2^23 round
    // Edges mostly span a row or more: the first step is a select, further ones loop.
    const bool up_step = !(ring[up_to].y > yc);
    up = up_step ? up_to : up;
    up_to = up_step ? ring_next<N>(up_to, n) : up_to;
    while (!(ring[up_to].y > yc)) {
      up = up_to;
      up_to = ring_next<N>(up, n);
    }
    const bool down_step = !(ring[down_from].y > yc);
    down = down_step ? down_from : down;
    down_from = down_step ? ring_prev<N>(down_from, n) : down_from;
    while (!(ring[down_from].y > yc)) {
      down = down_from;
      down_from = ring_prev<N>(down, n);
    }
    // Two crossings sort to their smaller and larger; equal ones give the same ends.
    const float x0 = edge_crossing(ring[up], ring[up_to], yc);
    const float x1 = edge_crossing(ring[down_from], ring[down], yc);
    const std::uint64_t begin = span_begin(std::min(x0, x1), columns);
    const std::uint64_t end = span_end(std::max(x0, x1), columns);
    if (begin < end) emit(r, begin, end);
  }
}

// Four floats, or four lane masks (all ones where true), in the compiler's vector types:
// GCC and Clang give them the same meaning, and compile them to the instructions any
// 64-bit x86 or ARM processor has.
using Lanes = float __attribute__((vector_size(16)));
using LaneMasks = std::int32_t __attribute__((vector_size(16)));

Lanes splat(float v) {
  return Lanes{v, v, v, v};
}
Lanes select(LaneMasks where, Lanes a, Lanes b) {
  return reinterpret_cast<Lanes>((where & reinterpret_cast<LaneMasks>(a)) |
                                 (~where & reinterpret_cast<LaneMasks>(b)));
}
Lanes magnitude(Lanes v) {
  return reinterpret_cast<Lanes>(reinterpret_cast<LaneMasks>(v) & 0x7FFFFFFF);
}

// Whether any lane of a mask is set: one instruction's test rather than four extractions.
bool any_lane(LaneMasks m) {
#if defined(__SSE2__)
  return _mm_movemask_epi8(reinterpret_cast<__m128i>(m)) != 0;
#else
  return (m[0] | m[1] | m[2] | m[3]) != 0;
#endif
}

// A row whose crossings are not a single pair (a ring of a few points that folds over
// itself) or overflowed the 32-bit form: the plain gathering, sort and pairing.
template <std::size_t N, class Emit>
[[gnu::noinline]] void few_edges_row(std::uint64_t r, std::span<const GroundPoint> ring,
                                     const Columns& columns, Emit& emit) {
  const float yc = row_centre(r);
  std::array<float, N> xs;
  std::size_t count = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const GroundPoint& a = ring[i];
    const GroundPoint& b = ring[(i + 1) % N];
    if ((a.y <= yc && b.y > yc) || (a.y > yc && b.y <= yc)) xs[count++] = edge_crossing(a, b, yc);
  }
  emit_row(r, std::span<float>(xs.data(), count), columns, emit);
}

// A block's rows one at a time, for a block that holds a row the block path cannot take:
// rows of no crossing are skipped, rows of a single pair give their span, the others take
// the plain row.
template <std::size_t N, class Emit>
void rows_one_by_one(std::uint64_t r0, std::size_t rows, LaneMasks count, LaneMasks pair,
                     Lanes left, Lanes right, std::span<const GroundPoint> ring,
                     const Columns& columns, Emit& emit) {
  for (std::size_t k = 0; k < rows; ++k) {
    if (count[k] == 0) continue;
    if (pair[k] == 0) {
      few_edges_row<N>(r0 + k, ring, columns, emit);
      continue;
    }
    const std::uint64_t begin = span_begin(left[k], columns);
    const std::uint64_t end = span_end(right[k], columns);
    if (begin < end) emit(r0 + k, begin, end);
  }
}

// Rings of N points of finite coordinates, those lane_fill below leaves (coordinates near
// the float range's ends, images of 2^23 rows or more): every edge is
// tested against a block of row centres at once, in plain arrays the compiler turns into
// vector instructions, with no walk and no branch per edge. A row cut by exactly two edges
// (nearly every row of these shapes) spans from the smaller crossing to the larger, which
// is what sorting two crossings and pairing them gives; any other even count takes the
// plain row. The test and the crossing are the general scan's, operation for operation, so
// the spans are identical. Returns false, having emitted nothing, on a non-finite point.
template <std::size_t N, class Emit>
bool few_edges_fill(std::uint64_t width, std::uint64_t height, std::span<const GroundPoint> ring,
                    Emit& emit) {
  bool finite = true;
  float lo = ring[0].y;
  float hi = ring[0].y;
  for (std::size_t i = 0; i < N; ++i) {
    finite &= finite_point(ring[i]);
    lo = std::min(lo, ring[i].y);
    hi = std::max(hi, ring[i].y);
  }
  if (!finite) return false;
  const RowRange rows = row_range(lo, hi, height);
  if (width == 0 || rows.first > rows.last) return true;
  const Columns columns(width);
  const bool narrow = width < (std::uint64_t{1} << 24);
  const Lanes width_f = splat(static_cast<float>(width));
  // Per edge: its start, its run in x and rise in y (a level edge never crosses, so its
  // divisor may be anything but zero: 1 keeps the unused quotient finite).
  std::array<float, N> ax, ay, by, run, rise;
  for (std::size_t i = 0; i < N; ++i) {
    const GroundPoint& a = ring[i];
    const GroundPoint& b = ring[(i + 1) % N];
    ax[i] = a.x;
    ay[i] = a.y;
    by[i] = b.y;
    run[i] = b.x - a.x;
    rise[i] = b.y == a.y ? 1.0f : b.y - a.y;
  }
  constexpr std::size_t kRows = 4;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kMax = std::numeric_limits<float>::max();
  for (std::uint64_t r0 = rows.first; r0 <= rows.last; r0 += kRows) {
    Lanes yc;
    for (std::size_t k = 0; k < kRows; ++k) yc[k] = row_centre(r0 + k);
    Lanes left = splat(kInf);
    Lanes right = splat(-kInf);
    LaneMasks count{};
    LaneMasks overflow{};
    for (std::size_t i = 0; i < N; ++i) {
      // With finite ends and a centre that is a number, this is the crossing test.
      const LaneMasks crosses = (splat(ay[i]) <= yc) != (splat(by[i]) <= yc);
      const Lanes x = splat(ax[i]) + splat(run[i]) * ((yc - splat(ay[i])) / splat(rise[i]));
      count -= crosses;  // a true lane is all ones: -1
      overflow |= crosses & ~(magnitude(x) <= splat(kMax));
      left = select(crosses & (x < left), x, left);
      right = select(crosses & (x > right), x, right);
    }
    const std::size_t in_block =
        static_cast<std::size_t>(std::min<std::uint64_t>(kRows, rows.last - r0 + 1));
    const LaneMasks pair = (count == 2) & (overflow == 0);
    const LaneMasks plain = pair | (count == 0);
    if (!narrow || (plain[0] & plain[1] & plain[2] & plain[3]) == 0) [[unlikely]] {
      rows_one_by_one<N>(r0, in_block, count, pair, left, right, ring, columns, emit);
    } else {
      // The span ends of the four rows at once, as span_begin and span_end make them: an
      // image narrower than 2^24 columns has its width as an exact float, so clamping to
      // [0, width] before the conversion changes no result. Rows of no crossing get 0, 0.
      const Lanes zero = splat(0.0f);
      Lanes a = select(pair & (left > zero), left, zero);
      a = select(a < width_f, a, width_f);
      Lanes b = select(pair & (right > zero), right, zero);
      b = select(b < width_f, b, width_f);
      const LaneMasks live = LaneMasks{0, 1, 2, 3} < static_cast<std::int32_t>(in_block);
      const LaneMasks begin = __builtin_convertvector(a, LaneMasks) & live;
      const LaneMasks whole = __builtin_convertvector(b, LaneMasks);
      const LaneMasks end = (whole - (__builtin_convertvector(whole, Lanes) < b)) & live;
      if constexpr (requires { emit.template paint_rows<4>(r0, rows.last, begin, end); }) {
        if (emit.template paint_rows<4>(r0, rows.last, begin, end)) {
          if (rows.last - r0 < kRows) break;
          continue;
        }
      }
      for (std::size_t k = 0; k < in_block; ++k) {
        if (begin[k] < end[k]) {
          emit(r0 + k, static_cast<std::uint64_t>(begin[k]), static_cast<std::uint64_t>(end[k]));
        }
      }
    }
    if (rows.last - r0 < kRows) break;  // the next block would start past the last row
  }
  return true;
}

// The row-wise minimum, maximum and sum of four rows' lanes: out[k] is the reduction of
// row k's four lanes, by a transposition rather than a pass over each row.
template <class V, class Op>
V reduce_rows(const std::array<V, 2>& rows, Op op) {
  const V a = op(__builtin_shufflevector(rows[0], rows[1], 0, 4, 1, 5),
                 __builtin_shufflevector(rows[0], rows[1], 2, 6, 3, 7));
  return op(a, __builtin_shufflevector(a, a, 2, 3, 0, 1));  // rows 0, 1, then again
}
template <class V, class Op>
V reduce_rows(const std::array<V, 4>& rows, Op op) {
  const V a = op(__builtin_shufflevector(rows[0], rows[1], 0, 4, 1, 5),
                 __builtin_shufflevector(rows[0], rows[1], 2, 6, 3, 7));
  const V b = op(__builtin_shufflevector(rows[2], rows[3], 0, 4, 1, 5),
                 __builtin_shufflevector(rows[2], rows[3], 2, 6, 3, 7));
  return op(__builtin_shufflevector(a, b, 0, 1, 4, 5), __builtin_shufflevector(a, b, 2, 3, 6, 7));
}

// As x86's minimum and maximum define them: where a lane of `a` is NaN they give the lane
// of `b`. The compilers do not find those instructions in the plain form themselves.
Lanes lanes_min(Lanes a, Lanes b) {
#if defined(__SSE2__)
  return _mm_min_ps(a, b);
#else
  return a < b ? a : b;
#endif
}
Lanes lanes_max(Lanes a, Lanes b) {
#if defined(__SSE2__)
  return _mm_max_ps(a, b);
#else
  return a > b ? a : b;
#endif
}

// One lane an edge: four edges of a ring of N points (N a multiple of 4) in each group.
template <std::size_t N>
struct EdgeLanes {
  static constexpr std::size_t kGroups = N / 4;
  std::array<Lanes, kGroups> ax, ay, by, run, rise;
};

// The edges of a ring whose coordinates all lie within ±2^125, or nothing: there a
// crossing, which lies between its edge's ends, can never overflow, so no crossing needs
// the 64-bit form and the lanes give exactly the general scan's values.
template <std::size_t N>
std::optional<EdgeLanes<N>> edge_lanes(std::span<const GroundPoint> ring) {
  constexpr std::size_t G = N / 4;
  std::array<Lanes, G> x, y;
  for (std::size_t g = 0; g < G; ++g) {
    Lanes lo, hi;
    std::memcpy(&lo, &ring[4 * g], 16);
    std::memcpy(&hi, &ring[4 * g + 2], 16);
    x[g] = __builtin_shufflevector(lo, hi, 0, 2, 4, 6);
    y[g] = __builtin_shufflevector(lo, hi, 1, 3, 5, 7);
  }
  const Lanes bound = splat(0x1p125f);
  LaneMasks inside = ~LaneMasks{};
  for (std::size_t g = 0; g < G; ++g)
    inside &= (magnitude(x[g]) < bound) & (magnitude(y[g]) < bound);
  if (any_lane(~inside)) return std::nullopt;
  EdgeLanes<N> e;
  for (std::size_t g = 0; g < G; ++g) {
    const std::size_t h = (g + 1) % G;  // the group holding the next points
    const Lanes bx = __builtin_shufflevector(x[g], x[h], 1, 2, 3, 4);
    e.ax[g] = x[g];
    e.ay[g] = y[g];
    e.by[g] = __builtin_shufflevector(y[g], y[h], 1, 2, 3, 4);
    e.run[g] = bx - x[g];
    // A level edge never crosses, so its divisor may be anything but zero.
    const Lanes rise = e.by[g] - y[g];
    e.rise[g] = select(rise == splat(0.0f), splat(1.0f), rise);
  }
  return e;
}

// The stroke's quadrilaterals and octagons: each row centre tested against every edge at
// once, one lane an edge, with no walk and no branch per edge; four rows are reduced
// together to their crossings' smallest and largest and their count. A row cut by exactly
// two edges (nearly every row of these shapes) spans from the smaller crossing to the
// larger, which is what sorting two crossings and pairing them gives; any other count
// takes the plain row. The test and the crossing are the general scan's, operation for
// operation, so the spans are identical. Returns false, having emitted nothing, when the
// ring or the image is outside the ranges where this holds.
template <std::size_t N, class Emit>
bool lane_fill(std::uint64_t width, std::uint64_t height, std::span<const GroundPoint> ring,
               Emit& emit) {
  // Row centres below 2^23 and columns below 2^24 are exact floats.
  if (height > (std::uint64_t{1} << 23) || width >= (std::uint64_t{1} << 24)) return false;
  const std::optional<EdgeLanes<N>> found = edge_lanes<N>(ring);
  if (!found) return false;
  const EdgeLanes<N>& e = *found;
  constexpr std::size_t G = N / 4;
  Lanes lo = e.ay[0];
  Lanes hi = e.ay[0];
  for (std::size_t g = 1; g < G; ++g) {
    lo = lanes_min(lo, e.ay[g]);
    hi = lanes_max(hi, e.ay[g]);
  }
  const float low = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
  const float high = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
  if (width == 0 || height == 0) return true;
  // The rows from floor(low) (at least 0) to ceil(high) (at most the last row), clamped
  // before the conversion: within [0, height] floor and ceil are those of the plain rule.
  const float rows_f = static_cast<float>(height);
  const float low_c = std::min(std::max(low, 0.0f), rows_f);
  const float high_c = std::min(std::max(high, 0.0f), rows_f);
  const auto first = static_cast<std::uint64_t>(static_cast<std::int32_t>(low_c));
  const auto high_whole = static_cast<std::int32_t>(high_c);
  const std::uint64_t last = std::min<std::uint64_t>(
      height - 1,
      static_cast<std::uint64_t>(high_whole + (static_cast<float>(high_whole) < high_c)));
  if (first > last) return true;
  const Columns columns(width);
  const Lanes width_f = splat(static_cast<float>(width));
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // A block of R rows from r0 (R = 2 for the shapes' last one or two rows, most of them a
  // single block: half the work of four).
  const auto block = [&]<std::size_t R>(std::uint64_t r0) {
    std::array<Lanes, R> left, right;
    std::array<LaneMasks, R> count;
    const Lanes centres =
        splat(static_cast<float>(static_cast<std::uint32_t>(r0))) + Lanes{0.5f, 1.5f, 2.5f, 3.5f};
    for (std::size_t k = 0; k < R; ++k) {
      const Lanes yc = splat(centres[k]);
      Lanes l = splat(kInf);
      Lanes r = splat(-kInf);
      LaneMasks misses{};
      for (std::size_t g = 0; g < G; ++g) {
        // An edge that misses the centre gets a NaN crossing (all bits set), which the
        // minimum and the maximum pass over.
        const LaneMasks miss = (e.ay[g] <= yc) == (e.by[g] <= yc);
        const Lanes x = e.ax[g] + e.run[g] * ((yc - e.ay[g]) / e.rise[g]);
        const Lanes x_or_nan = reinterpret_cast<Lanes>(reinterpret_cast<LaneMasks>(x) | miss);
        l = lanes_min(x_or_nan, l);
        r = lanes_max(x_or_nan, r);
        misses += miss;  // a true lane is all ones: -1
      }
      left[k] = l;
      right[k] = r;
      count[k] = misses;
    }
    const Lanes l = reduce_rows(left, lanes_min);
    const Lanes r = reduce_rows(right, lanes_max);
    // Crossings a row: N less the edges that miss it.
    const LaneMasks c = reduce_rows(count, [](LaneMasks a, LaneMasks b) { return a + b; }) +
                        static_cast<std::int32_t>(N);
    const std::size_t in_block =
        static_cast<std::size_t>(std::min<std::uint64_t>(R, last - r0 + 1));
    const LaneMasks pair = c == 2;
    const LaneMasks plain = pair | (c == 0);
    if (any_lane(~plain)) [[unlikely]] {
      rows_one_by_one<N>(r0, in_block, c, pair, l, r, ring, columns, emit);
      return;
    }
    // The span ends of the rows at once, as span_begin and span_end make them: the width
    // is an exact float, so clamping to [0, width] before the conversion changes no
    // result. Rows of no crossing get 0, 0.
    const Lanes zero = splat(0.0f);
    Lanes a = select(pair & (l > zero), l, zero);
    a = select(a < width_f, a, width_f);
    Lanes b = select(pair & (r > zero), r, zero);
    b = select(b < width_f, b, width_f);
    const LaneMasks live = LaneMasks{0, 1, 2, 3} < static_cast<std::int32_t>(in_block);
    const LaneMasks begin = __builtin_convertvector(a, LaneMasks) & live;
    const LaneMasks whole = __builtin_convertvector(b, LaneMasks);
    const LaneMasks end = (whole - (__builtin_convertvector(whole, Lanes) < b)) & live;
    if constexpr (requires { emit.template paint_rows<R>(r0, last, begin, end); }) {
      if (emit.template paint_rows<R>(r0, last, begin, end)) return;
    }
    for (std::size_t k = 0; k < in_block; ++k) {
      if (begin[k] < end[k]) {
        emit(r0 + k, static_cast<std::uint64_t>(begin[k]), static_cast<std::uint64_t>(end[k]));
      }
    }
  };
  for (std::uint64_t r0 = first;; r0 += 4) {
    const std::uint64_t after = last - r0;  // rows of the shape after r0
    if (after < 2) {
      block.template operator()<2>(r0);
    } else {
      block.template operator()<4>(r0);
    }
    if (after < 4) break;  // the next block would start past the last row
  }
  return true;
}

template <class Emit>
bool chain_fill(std::uint64_t width, std::uint64_t height, std::span<const GroundPoint> ring,
                Emit& emit) {
  switch (ring.size()) {
    case 4:
      return lane_fill<4>(width, height, ring, emit) ||
             few_edges_fill<4>(width, height, ring, emit);
    case 8:
      return chain_fill<8>(width, height, ring, emit);
    default:
      return chain_fill<0>(width, height, ring, emit);
  }
}

// The scanline fill over any list of rings (each indexable points), giving covered spans
// to `emit(row, begin, end)`. `shortcut` lets a single small ring take the chain walk.
template <class Rings, class Emit>
void scan_fill(std::uint64_t width, std::uint64_t height, const Rings& rings, FillScratch& scratch,
               Emit&& emit, bool shortcut = true) {
  if (width == 0 || height == 0) return;
  if (shortcut && std::size(rings) == 1) {
    const auto& ring = *std::begin(rings);
    if (chain_fill(width, height, std::span<const GroundPoint>(ring.data(), ring.size()), emit)) {
      return;
    }
  }
  float lo = std::numeric_limits<float>::infinity();
  float hi = -std::numeric_limits<float>::infinity();
  for (const auto& ring : rings) {
    for (const GroundPoint& p : ring) {
      if (!std::isfinite(p.y)) continue;
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
  }
  const RowRange rows = row_range(lo, hi, height);
  if (rows.first > rows.last) return;
  const Columns columns(width);
  const std::uint64_t first = rows.first;
  const std::uint64_t last = rows.last;

  // Shapes of many edges (land cover, water) span many rows: an edge table sorted by its
  // top keeps each row to the edges that reach it. The crossing test and the crossing are
  // the same either way, so the spans are too.
  std::size_t edge_count = 0;
  for (const auto& ring : rings) edge_count += ring.size() >= 3 ? ring.size() : 0;
  if (edge_count > 16) {
    scratch.edges.clear();
    for (const auto& ring : rings) {
      const std::size_t n = ring.size();
      if (n < 3) continue;
      for (std::size_t i = 0; i < n; ++i) {
        const GroundPoint& a = ring[i];
        const GroundPoint& b = ring[i + 1 == n ? 0 : i + 1];
        if (a.y == b.y || !finite_point(a) || !finite_point(b)) continue;
        scratch.edges.push_back({std::min(a.y, b.y), std::max(a.y, b.y), a, b});
      }
    }
    std::sort(scratch.edges.begin(), scratch.edges.end(),
              [](const Edge& l, const Edge& r) { return l.top < r.top; });
    scratch.active.clear();
    std::size_t next = 0;
    for (std::uint64_t r = first; r <= last; ++r) {
      const float yc = row_centre(r);
      while (next < scratch.edges.size() && scratch.edges[next].top <= yc) {
        scratch.active.push_back(next++);
      }
      std::erase_if(scratch.active, [&](std::size_t e) { return !(scratch.edges[e].bottom > yc); });
      if (scratch.active.empty() && next == scratch.edges.size()) break;
      std::vector<float>& xs = scratch.xs;
      xs.clear();
      for (const std::size_t e : scratch.active) {
        xs.push_back(edge_crossing(scratch.edges[e].a, scratch.edges[e].b, yc));
      }
      emit_row(r, std::span<float>(xs), columns, emit);
    }
    return;
  }

  // Few edges give few crossings: they fit on the stack, so small fills allocate nothing.
  std::array<float, 16> xs;
  for (std::uint64_t r = first; r <= last; ++r) {
    const float yc = row_centre(r);
    std::size_t count = 0;
    for (const auto& ring : rings) {
      const std::size_t n = ring.size();
      if (n < 3) continue;
      for (std::size_t i = 0; i < n; ++i) {
        const GroundPoint& a = ring[i];
        const GroundPoint& b = ring[i + 1 == n ? 0 : i + 1];
        const bool crosses = (a.y <= yc && b.y > yc) || (a.y > yc && b.y <= yc);
        if (!crosses || !finite_point(a) || !finite_point(b)) continue;
        xs[count++] = edge_crossing(a, b, yc);
      }
    }
    emit_row(r, std::span<float>(xs.data(), count), columns, emit);
  }
}

// The stroke as a sequence of fills of single rings: the segments' quadrilaterals handed
// to `fill(ring)`, and the octagons too, unless their shape is known (see below): those go
// to `fill_octagon(ring)`.
template <class Fill, class FillOctagon>
void stroke_shapes(std::span<const GroundPoint> points, float width, Fill&& fill,
                   FillOctagon&& fill_octagon) {
  float half = 0.5f * width;
  if (!(half >= 0.6f)) half = 0.6f;  // NaN too
  // The corners of a few segments are made before any of them is filled: each fill ends
  // in branches on its rows and spans, and one the processor guesses wrong would otherwise
  // also throw away the next segment's square root and divisions it had started.
  constexpr std::size_t kBatch = 16;
  // Plain floats, left uninitialised: the points' own defaults would zero them each time.
  std::array<float, kBatch> nxs, nys;
  std::array<std::uint32_t, kBatch> made;  // the segments long enough to fill
  for (std::size_t i0 = 0; i0 + 1 < points.size(); i0 += kBatch) {
    const std::size_t m = std::min(kBatch, points.size() - 1 - i0);
    std::size_t count = 0;
    for (std::size_t k = 0; k < m; ++k) {
      const GroundPoint p = points[i0 + k];
      const GroundPoint q = points[i0 + k + 1];
      const float dx = q.x - p.x;
      const float dy = q.y - p.y;
      const float length = std::sqrt(dx * dx + dy * dy);
      nxs[k] = -dy / length * half;
      nys[k] = dx / length * half;
      made[count] = static_cast<std::uint32_t>(k);
      count += length >= 0.000001f ? 1 : 0;
    }
    for (std::size_t j = 0; j < count; ++j) {
      const std::size_t k = made[j];
      const GroundPoint p = points[i0 + k];
      const GroundPoint q = points[i0 + k + 1];
      const float nx = nxs[k];
      const float ny = nys[k];
      const std::array<GroundPoint, 4> quad{
          GroundPoint{p.x + nx, p.y + ny}, GroundPoint{q.x + nx, q.y + ny},
          GroundPoint{q.x - nx, q.y - ny}, GroundPoint{p.x - nx, p.y - ny}};
      fill(std::span<const GroundPoint>(quad));
    }
  }
  if (!(width > 2.5f)) return;
  // The unit corners cost 16 calls to the trigonometric functions; a stroke of a road has
  // a few points, so they are computed once for the whole program.
  static const std::array<GroundPoint, 8> unit_corners = [] {
    std::array<GroundPoint, 8> out;
    for (int j = 0; j < 8; ++j) {
      const float theta = static_cast<float>(j) * 6.2831855f * 0.125f;
      out[j] = {std::cos(theta), std::sin(theta)};
    }
    return out;
  }();
  std::array<GroundPoint, 8> octagon_offsets;
  for (int j = 0; j < 8; ++j) {
    octagon_offsets[j] = {half * unit_corners[j].x, half * unit_corners[j].y};
  }
  // Every octagon of the stroke has these offsets, so its shape can be checked once here
  // instead of once a point: when the offsets' y rise from corner 6 to corner 2 and fall
  // back (none is NaN), each octagon's y, p.y plus an offset rounded, keep that order,
  // because rounding never reverses an order. Corners within ±2^101 are finite and their
  // crossings cannot overflow. Such an octagon rises once and falls once, lowest at corner
  // 6 and highest at corner 2: the chain walk needs neither search nor check.
  const auto oy = [&](int j) { return octagon_offsets[j].y; };
  const bool known = half < 0x1p100f && oy(6) <= oy(7) && oy(7) <= oy(0) && oy(0) <= oy(1) &&
                     oy(1) <= oy(2) && oy(2) >= oy(3) && oy(3) >= oy(4) && oy(4) >= oy(5) &&
                     oy(5) >= oy(6);
  for (const GroundPoint& p : points) {
    std::array<GroundPoint, 8> octagon;
    for (int j = 0; j < 8; ++j) {
      octagon[j] = {p.x + octagon_offsets[j].x, p.y + octagon_offsets[j].y};
    }
    if (known && std::abs(p.x) < 0x1p100f && std::abs(p.y) < 0x1p100f) {
      fill_octagon(std::span<const GroundPoint>(octagon));
    } else {
      fill(std::span<const GroundPoint>(octagon));
    }
  }
}

// Rows a canvas can really hold: a canvas whose bytes fall short of its stated size is
// painted only where it has pixels.
std::uint64_t canvas_rows(const GroundCanvas& canvas) {
  if (canvas.width == 0) return 0;
  return std::min<std::uint64_t>(canvas.height, canvas.pixels.size() / 4 / canvas.width);
}

// The colour bytes of three blocks that a span of up to 8 pixels covers, by where the span
// starts in its first block and its length (offset × 9 + length): all ones on the red, green and
// blue of the span's pixels, zero elsewhere (alpha is never written).
struct alignas(16) SpanBlocks {
  std::array<std::int32_t, 12> lanes;
};
constexpr std::array<SpanBlocks, 4 * 9> kSpanBlocks = [] {
  std::array<SpanBlocks, 4 * 9> out{};
  for (std::int32_t offset = 0; offset < 4; ++offset) {
    for (std::int32_t n = 0; n <= 8; ++n) {
      for (std::int32_t p = offset; p < offset + n; ++p) out[offset * 9 + n].lanes[p] = 0x00FFFFFF;
    }
  }
  return out;
}();

// Spans are written into 16-byte blocks of four pixels aligned to the image's start: most
// spans of strokes are a few pixels, and a block read and written back whole with the
// span's lanes replaced (alpha kept) costs no branch per pixel. Neighbouring pieces of a
// stroke overlap, so the same blocks are read soon after they were written; at the same
// address and size the processor hands the written block straight to the read, where a
// shifted one would wait for the write to reach the cache.
struct SpanPainter {
  SpanPainter(GroundCanvas& canvas, GroundRgb rgb)
      : pixels(canvas.pixels.data()),
        blocks(canvas.pixels.size() / 16),
        width(canvas.width),
        colour(rgb),
        paint(LaneMasks{} + static_cast<std::int32_t>(rgb & 0xFFFFFF)),
        row_offsets(LaneMasks{0, 1, 2, 3} *
                    static_cast<std::int32_t>(width < (1u << 24) ? width * 4 : 0)),
        aligned(std::endian::native == std::endian::little &&
                reinterpret_cast<std::uintptr_t>(pixels) % 16 == 0),
        whole_block_rows(aligned && width % 4 == 0 && width < (1u << 24)),
        block_rows(width == 0 || blocks < 3 ? 0 : (blocks - 3) * 4 / width) {}

  void operator()(std::uint64_t row, std::uint64_t begin, std::uint64_t end) const {
    const std::uint64_t first = row * width + begin;  // pixel index
    const std::uint64_t count = end - begin;
    // Three blocks hold any span of up to 8 pixels, wherever it starts in its block; blocks
    // past the span are written back unchanged.
    const std::uint64_t block = first / 4;
    if (aligned && count <= 8 && block + 3 <= blocks) {
      const SpanBlocks& masks = kSpanBlocks[first % 4 * 9 + count];
      if (first % 4 + count <= 8) {
        paint_blocks<2>(pixels + block * 16, masks);
      } else {
        paint_blocks<3>(pixels + block * 16, masks);
      }
      return;
    }
    // Stores only, from locals (a byte store may alias the painter's own fields, which
    // would then be reloaded).
    std::uint8_t* px = pixels + first * 4;
    const auto red = static_cast<std::uint8_t>(colour & 0xFF);
    const auto green = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
    const auto blue = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
    for (std::uint64_t c = 0; c < count; ++c, px += 4) {
      px[0] = red;
      px[1] = green;
      px[2] = blue;
    }
  }

  // Rows r0 to r0 + R - 1 (those past `last` taken as `last`) painted from begin[k] to end[k],
  // a row with begin ≥ end left alone, without a branch per row or pixel. Returns false,
  // having painted nothing, when a span is longer than three blocks always hold or the
  // blocks would run past the image.
  template <std::size_t R>
  bool paint_rows(std::uint64_t r0, std::uint64_t last, LaneMasks begin, LaneMasks end) const {
    // Rows of a width of whole blocks start on a block, so a span's place in its block is
    // that of its first column.
    if (!whole_block_rows || std::min(r0 + R - 1, last) >= block_rows) return false;
    const LaneMasks count = (end - begin) & (end > begin);
    const LaneMasks offset = begin & 3;
    if (any_lane(count > 8)) return false;
    const LaneMasks table = offset * 9 + count;  // into kSpanBlocks, flattened
    // The rows' first blocks as byte offsets from row r0's start; rows past `last` repeat
    // it. Four rows of an image narrower than 2^24 columns lie within 2^31 bytes.
    const std::uint64_t stride = width * 4;
    const auto past = static_cast<std::int32_t>(std::min<std::uint64_t>(last - r0, R - 1) * stride);
    const LaneMasks rows = row_offsets < past ? row_offsets : LaneMasks{} + past;
    const LaneMasks offsets = rows + ((begin >> 2) << 4);
    std::uint8_t* const base = pixels + r0 * stride;
    std::array<std::uint8_t*, R> px;
    for (std::size_t k = 0; k < R; ++k) px[k] = base + static_cast<std::uint32_t>(offsets[k]);
    // Spans of up to 5 pixels, most of them, always lie within two blocks.
    if (!any_lane(offset + count > 8)) {
      for (std::size_t k = 0; k < R; ++k) {
        paint_blocks<2>(px[k], kSpanBlocks[static_cast<std::uint32_t>(table[k])]);
      }
    } else {
      for (std::size_t k = 0; k < R; ++k) {
        paint_blocks<3>(px[k], kSpanBlocks[static_cast<std::uint32_t>(table[k])]);
      }
    }
    return true;
  }

  // The first `Count` blocks from `px` with the colour put where `masks` is set.
  template <std::size_t Count>
  void paint_blocks(std::uint8_t* px, const SpanBlocks& masks) const {
    for (std::size_t j = 0; j < Count; ++j, px += 16) {
      LaneMasks old, mask;
      std::memcpy(&old, px, 16);
      std::memcpy(&mask, &masks.lanes[4 * j], 16);
      const LaneMasks out = (old & ~mask) | (paint & mask);
      std::memcpy(px, &out, 16);
    }
  }

  std::uint8_t* pixels;
  std::uint64_t blocks;  // whole 16-byte blocks in the image
  std::uint64_t width;
  GroundRgb colour;
  LaneMasks paint;        // the colour in every lane
  LaneMasks row_offsets;  // bytes from a row's start to the next three's
  bool aligned;           // blocks start at the image's first byte
  bool whole_block_rows;  // aligned, rows of whole blocks, four rows within 2^31 bytes
  // Rows below this one have room for three blocks from any of their columns.
  std::uint64_t block_rows;
};

SpanPainter painter_for(GroundCanvas& canvas, GroundRgb colour) {
  return {canvas, colour};
}

}  // namespace

void fill_polygon(GroundCanvas& canvas, std::span<const GroundRing> rings, GroundRgb colour) {
  FillScratch xs;
  scan_fill(canvas.width, canvas_rows(canvas), rings, xs, painter_for(canvas, colour));
}

void stroke_polyline(GroundCanvas& canvas, std::span<const GroundPoint> points, float width,
                     GroundRgb colour) {
  FillScratch xs;
  const SpanPainter paint = painter_for(canvas, colour);
  const std::uint64_t rows = canvas_rows(canvas);
  stroke_shapes(
      points, width,
      [&](std::span<const GroundPoint> ring) {
        if (ring.size() != 4 || !lane_fill<4>(canvas.width, rows, ring, paint)) {
          scan_fill(canvas.width, rows, std::array{ring}, xs, paint);
        }
      },
      [&](std::span<const GroundPoint> octagon) {
        if (canvas.width != 0)
          walk_chains<8>(canvas.width, rows, octagon, 6, octagon[6].y, octagon[2].y, paint);
      });
}

void fill_polygon_spans(std::uint64_t width, std::uint64_t height,
                        std::span<const GroundRing> rings, const GroundSpanSink& span) {
  FillScratch xs;
  scan_fill(width, height, rings, xs, span);
}

void fill_polygon_spans_general(std::uint64_t width, std::uint64_t height,
                                std::span<const GroundRing> rings, const GroundSpanSink& span) {
  FillScratch xs;
  scan_fill(width, height, rings, xs, span, false);
}

void stroke_polyline_spans(std::uint64_t width, std::uint64_t height,
                           std::span<const GroundPoint> points, float line_width,
                           const GroundSpanSink& span) {
  FillScratch xs;
  stroke_shapes(
      points, line_width,
      [&](std::span<const GroundPoint> ring) {
        if (ring.size() != 4 || !lane_fill<4>(width, height, ring, span)) {
          scan_fill(width, height, std::array{ring}, xs, span);
        }
      },
      [&](std::span<const GroundPoint> octagon) {
        if (width != 0) walk_chains<8>(width, height, octagon, 6, octagon[6].y, octagon[2].y, span);
      });
}

}  // namespace vexo
