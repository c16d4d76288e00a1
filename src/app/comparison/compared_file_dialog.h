#pragma once
// Adding a file to the comparison through the native open dialog.

#include "session/shell/app_state.h"

namespace vexo {

// The native open dialog, then `add_compared_file`; cancelling does nothing.
void add_compared_file_dialog(AppState& state);

}  // namespace vexo
