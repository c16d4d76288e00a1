#include "plot_window/xy_grid_cache.h"

namespace vexo {}  // namespace vexo
