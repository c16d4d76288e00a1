#pragma once
// Switching between the Raw view and the comparison, from the Session menu's command, the
// palette and the menu bar's mode selector alike.

#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"

namespace vexo {

// The joined-laps view exists only in the Raw view, so the switch asks for it to be built
// again (entering Compare drops it) and the curves follow.
void set_compare_mode(LoadedSession& loaded, Comparison& compare, bool on);

}  // namespace vexo
