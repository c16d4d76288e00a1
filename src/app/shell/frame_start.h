#pragma once
// The first steps of every frame: language, theme, curve colours after a palette change, the
// split-mode keys and the About window.

#include "VexoFramework/about.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/prefs/preference_state.h"
#include "session/shell/dialog_states.h"
#include "session/view/view_state.h"

namespace vexo {

// Language and theme, the interface scale included.
void frame_start_settings(PreferenceState& prefs);
// Curves drawn in one of the old palette's eight curve colours take the new palette's
// colour of the same rank; other colours stay. The first call only records the index.
void remap_curve_colours(PreferenceState& prefs, ViewState& view, Comparison& compare);
void remap_curve_colours_between(ViewState& view, Comparison& compare, std::uint8_t old_index,
                                 std::uint8_t new_index);
void split_mode_keys(LoadedSession& loaded);
// The About window while it is open; true when its start-up option was toggled, for the
// caller to store at once.
[[nodiscard]] bool about_step(DialogStates& dialogs, PreferenceState& prefs, fw::AboutLogo& logo);

}  // namespace vexo
