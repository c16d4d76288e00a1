#pragma once
// Counting value pairs into a grid of cells: the density and percentage views of X/Y plots.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vexo {

// One axis of the grid: cells of width span / cells from lo.
struct GridAxis {
  double lo = 0.0;
  double span = 1.0;  // at least the machine epsilon
  unsigned cells = 1;
  bool operator==(const GridAxis&) const = default;
};

// Row-major counts, row 0 at the bottom: cell (c, r) is counts[c + columns·r].
struct XyGrid {
  GridAxis x;
  GridAxis y;
  std::vector<std::uint32_t> counts;
  std::uint64_t total = 0;      // pairs counted
  std::uint32_t max_count = 1;  // the fullest cell, at least 1
};

// The cell of a value along one axis: trunc(cells·(v − lo)/span) converted with saturation
// (a negative or NaN value gives 0), at most cells − 1.
unsigned grid_cell(double v, const GridAxis& axis);

// Counts the pairs (xs[i], ys[i]) below the shorter length with both values finite; values
// beyond the axes land in the edge cells. Replaces `out`, reusing its storage.
void count_xy_grid(std::span<const double> xs, std::span<const double> ys, const GridAxis& x,
                   const GridAxis& y, XyGrid& out);

}  // namespace vexo
