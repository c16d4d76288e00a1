#pragma once
// The circuit miniature's frame step: its session, position channels and cars at the cursor.

#include <imgui.h>

#include "app/app_state.h"

namespace vexo {

void minimap_step(AppState& state, const ImRect& central_area);

}  // namespace vexo
