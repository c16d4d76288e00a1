#include "analysis/xy_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/parallel_for.h"
#include "base/saturate.h"

namespace vexo {

namespace {

// Below this many pairs a recount is quicker on the calling thread than handed out.
constexpr std::size_t kParallelPairs = std::size_t{1} << 18;
// Pairs per task of a parallel recount: large enough that the per-worker counts are merged
// rarely, small enough that the workers share the tail evenly.
constexpr std::size_t kPairsPerTask = std::size_t{1} << 18;

inline unsigned cell_of(double v, const GridAxis& axis) {
  if (axis.cells == 0) return 0;
  const double q = std::trunc(static_cast<double>(axis.cells) * (v - axis.lo) / axis.span);
  return std::min(saturating_cast<unsigned>(q), axis.cells - 1);
}

// The same cell for a finite value of an axis with cells: the comparisons saturate the
// conversion (a finite q below 0 gives 0, one from cells up the last cell) in fewer steps
// than the general form, which also takes NaN and empty axes.
inline unsigned finite_cell_of(double v, const GridAxis& axis) {
  const double q = static_cast<double>(axis.cells) * (v - axis.lo) / axis.span;
  if (!(q > 0.0)) return 0;
  return q < static_cast<double>(axis.cells) ? static_cast<unsigned>(q) : axis.cells - 1;
}

// Adds the pairs [begin, end) into `counts` (one per cell); returns how many were counted.
template <class Count>
std::uint64_t count_range(std::span<const double> xs, std::span<const double> ys, std::size_t begin,
                          std::size_t end, const GridAxis& x, const GridAxis& y, Count* counts) {
  std::uint64_t total = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const double xv = xs[i];
    const double yv = ys[i];
    if (!(std::isfinite(xv) && std::isfinite(yv))) continue;
    ++counts[finite_cell_of(xv, x) + static_cast<std::size_t>(x.cells) * finite_cell_of(yv, y)];
    ++total;
  }
  return total;
}

std::uint32_t saturate_count(std::uint64_t n) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// Each worker counts into a grid of its own, merged once every task is done, so that no
// two threads ever write one counter.
bool count_parallel(std::span<const double> xs, std::span<const double> ys, std::size_t n,
                    const GridAxis& x, const GridAxis& y, XyGrid& out) {
  const std::size_t cells = out.counts.size();
  const std::size_t tasks = (n + kPairsPerTask - 1) / kPairsPerTask;
  const std::size_t workers = parallel_workers(tasks);
  std::vector<std::uint64_t> worker_counts(workers * cells, 0);
  std::vector<std::uint64_t> worker_totals(workers, 0);
  const auto task = [&](std::size_t t, std::size_t worker) {
    const std::size_t begin = t * kPairsPerTask;
    const std::size_t end = std::min(n, begin + kPairsPerTask);
    worker_totals[worker] +=
        count_range(xs, ys, begin, end, x, y, worker_counts.data() + worker * cells);
  };
  if (!parallel_for(tasks, task)) return false;
  for (std::size_t c = 0; c < cells; ++c) {
    std::uint64_t sum = 0;
    for (std::size_t w = 0; w < workers; ++w) sum += worker_counts[w * cells + c];
    out.counts[c] = saturate_count(sum);
  }
  for (const std::uint64_t t : worker_totals) out.total += t;
  return true;
}

}  // namespace

unsigned grid_cell(double v, const GridAxis& axis) {
  return cell_of(v, axis);
}

void count_xy_grid(std::span<const double> xs, std::span<const double> ys, const GridAxis& x,
                   const GridAxis& y, XyGrid& out) {
  out.x = x;
  out.y = y;
  const std::size_t cells = static_cast<std::size_t>(x.cells) * y.cells;
  out.counts.assign(cells, 0);
  out.total = 0;
  out.max_count = 1;
  if (cells == 0) return;
  const std::size_t n = std::min(xs.size(), ys.size());

  bool counted = false;
  if (n >= kParallelPairs) {
    counted = count_parallel(xs, ys, n, x, y, out);
    // The tasks do not throw, so this is only a guard: a failed run is counted again here.
    if (!counted) {
      std::fill(out.counts.begin(), out.counts.end(), 0);
      out.total = 0;
    }
  }
  if (!counted) {
    std::vector<std::uint64_t> wide;
    // 32-bit counters cannot overflow below 2^32 pairs; wider ones saturate at the end.
    if (n >= std::numeric_limits<std::uint32_t>::max()) {
      wide.assign(cells, 0);
      out.total = count_range(xs, ys, 0, n, x, y, wide.data());
      for (std::size_t c = 0; c < cells; ++c) out.counts[c] = saturate_count(wide[c]);
    } else {
      out.total = count_range(xs, ys, 0, n, x, y, out.counts.data());
    }
  }
  out.max_count =
      std::max<std::uint32_t>(1, *std::max_element(out.counts.begin(), out.counts.end()));
}

}  // namespace vexo
