#include "plot_window/xy_model.h"

namespace vexo {}  // namespace vexo
