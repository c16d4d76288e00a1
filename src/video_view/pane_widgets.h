#pragma once
// The small controls of the video pane's rows: frame-high icon buttons with a selected look,
// menu buttons that open a popup under themselves, and hover texts that also show over a
// disabled control.

#include <imgui.h>

#include <optional>
#include <string_view>

#include "VexoFramework/color.h"
#include "video_model/view_gestures.h"

namespace vexo {

// Shown while the pointer rests on the last item, disabled or not.
void bar_hover_text(std::string_view text);

// A frame-high button with a 14-point icon (and an optional text after it), drawn in the
// header look while `selected`; true when clicked. Inside ImGui's disabled block it is dimmed
// and never clicked.
bool bar_button(std::string_view id, std::optional<std::string_view> icon, std::string_view text,
                bool selected, fw::Color tint);

// Opens the popup under the last item on a click; true while the popup is open (the caller
// draws it and calls ImGui::EndPopup).
bool popup_under_last_item(bool clicked, const char* popup);

// What the pointer did this frame over the last item (a picture's interaction area). A wheel
// notch counts as 50 points of scrolling, a line of a list.
ViewGestures gestures_of_last_item();

// The margin the rows keep at both ends: a tile's body has no padding, and a glyph's ink may
// pass its advance by a fraction of a pixel, which the tile's edge would cut.
float row_inset();

// Text as an item of the row, in a colour.
void row_text(std::string_view text, fw::Color color);

}  // namespace vexo
