#include "plot_window/xy_settings_popup.h"

namespace vexo {}  // namespace vexo
