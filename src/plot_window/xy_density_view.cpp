#include "plot_window/xy_density_view.h"

namespace vexo {}  // namespace vexo
