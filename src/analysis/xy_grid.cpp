#include "analysis/xy_grid.h"

namespace vexo {}  // namespace vexo
