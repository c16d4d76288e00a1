/*
 * Defines the miniature's per-frame entry point, which leaves the state untouched.
 */
#include "app/minimap_step.h"

namespace vexo {

void minimap_step(AppState& state, const ImRect& central_area) {}

}  // namespace vexo
