#include "app/circuits_window.h"

namespace vexo {

void circuits_window(AppState&) {}

}  // namespace vexo
