#pragma once
// The circuits window: apply, delete or save circuits of the library, and add or clear the
// split lines of the running session.

#include "app/app_state.h"

namespace vexo {

// Draws the window while its open flag is set, then carries out what was asked in it.
void circuits_window(AppState& state);

}  // namespace vexo
