#pragma once
// A button with a 14-point icon before its text, the icon tinted with the palette's icon
// colour like the other icons of the dialogs (the framework's icon button tints it with the
// text colour).

#include <string_view>

namespace vexo {

// True when clicked. `id` keeps the button's identity apart from its translated text.
bool icon_text_button(std::string_view icon, std::string_view text, std::string_view id);

}  // namespace vexo
