#include "plot_window/xy_fit_window.h"

namespace vexo {}  // namespace vexo
