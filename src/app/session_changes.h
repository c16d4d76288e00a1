#pragma once
// Whether the session holds work that only a session file would keep: the lap split (gate,
// cuts, trigger, laps deleted by hand) and the computed channels. The layout file keeps the
// rest on its own, so these are what quitting would drop.

#include "app/app_state.h"

namespace vexo {

SessionSaveMark session_save_mark(const AppState& state);

// The session as it stands is what its file holds (just installed, or just saved).
void mark_session_saved(AppState& state);

// False without a session.
bool session_has_unsaved_changes(const AppState& state);

}  // namespace vexo
