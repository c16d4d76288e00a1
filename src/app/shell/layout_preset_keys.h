#pragma once
// The keys handled in the stretch of the frame that stacks the fixed panels around the
// central area: the layout presets on the function keys.

#include <optional>
#include <string>

#include "session/shell/app_state.h"

namespace vexo {

// A function key's layout: the preset, the pane then shown alone and the notice naming it.
struct LayoutPresetChoice {
  LayoutPreset preset = LayoutPreset::All;
  std::optional<PaneRef> alone;
  std::string note;
};
// F4 … F12 (not F10) pressed this frame, with the first pane of the kind shown alone.
std::optional<LayoutPresetChoice> layout_preset_keys(const AppState& state);
// The preset, its pane maximised (none for the others) and the status notice.
void apply_layout_preset(ViewState& view, StatusLine& status, LayoutPresetChoice choice);

}  // namespace vexo
