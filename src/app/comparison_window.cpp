#include "app/comparison_window.h"

namespace vexo {

void comparison_window(AppState&) {}

}  // namespace vexo
