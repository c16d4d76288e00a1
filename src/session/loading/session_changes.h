#pragma once
// Whether the session holds work that only a session file would keep: the lap split (gate,
// cuts, trigger, laps deleted by hand) and the computed channels. The layout file keeps the
// rest on its own, so these are what quitting would drop.

#include <span>
#include <string_view>

#include "session/loading/loaded_session.h"

namespace vexo {

SessionSaveMark session_save_mark(const LoadedSession& loaded, const LapConfig& lap_config);

// The session as it stands is what its file holds (just installed, or just saved).
void mark_session_saved(LoadedSession& loaded, const LapConfig& lap_config);

// Channels the program computes by itself once the session is open (a comparison's distance
// and deltas) are no work of the user's: the saved mark takes in these names as they now
// stand and keeps the rest of what it held, so the user's own changes still count.
void mark_automatic_channels_saved(LoadedSession& loaded, const LapConfig& lap_config,
                                   std::span<const std::string_view> names);

// False without a session.
bool session_has_unsaved_changes(const LoadedSession& loaded, const LapConfig& lap_config);

}  // namespace vexo
