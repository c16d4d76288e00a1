#pragma once
// The first steps of every frame: language, zoom keys, theme, curve colours after a palette
// change, the split-mode keys and the About window.

#include "session/shell/app_state.h"

namespace vexo {

void frame_start_settings(AppState& state);
// Curves drawn in one of the old palette's eight curve colours take the new palette's
// colour of the same rank; other colours stay. The first call only records the index.
void remap_curve_colours(PreferenceState& prefs, ViewState& view, Comparison& compare);
void remap_curve_colours_between(ViewState& view, Comparison& compare, std::uint8_t old_index,
                                 std::uint8_t new_index);
void split_mode_keys(AppState& state);
// The About window while it is open; a toggled start-up option is stored at once.
void about_step(AppState& state);

}  // namespace vexo
