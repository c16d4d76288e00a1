#include "plot_window/xy_fit.h"

namespace vexo {}  // namespace vexo
