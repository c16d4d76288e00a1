#include "analysis/xy_grid.h"

namespace vexo {

unsigned grid_cell(double, const GridAxis&) { return 0; }
void count_xy_grid(std::span<const double>, std::span<const double>, const GridAxis&,
                   const GridAxis&, XyGrid&) {}

}  // namespace vexo
