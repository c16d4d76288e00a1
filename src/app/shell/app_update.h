#pragma once
#include "session/shell/app_state.h"

namespace vexo {

// The whole frame of the main window, in its fixed order of steps.
void app_update(AppState& state);

}  // namespace vexo
