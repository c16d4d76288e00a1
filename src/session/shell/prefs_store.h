#pragma once
// The preferences of the whole state, for the frame's steps that hold it.

#include "session/prefs/stored_prefs.h"
#include "session/shell/app_state.h"

namespace vexo {

Prefs prefs_from_state(const AppState& state);
void store_prefs(const AppState& state);

}  // namespace vexo
