#pragma once
// Small weak text: the dimmed notes under a menu's or window's rows.

#include <string_view>

#include "VexoFramework/color.h"
#include "VexoFramework/fonts.h"

namespace vexo {

// One line in the small font and the muted text colour.
void small_weak_text(std::string_view text);
// The same as the label of a row of fields and body-font texts: on their baseline, not at
// the row's top where the smaller letters would stand higher than theirs.
void small_weak_row_label(std::string_view text);
// The same, wrapped at the right edge of the window.
void small_weak_wrapped(std::string_view text);
// Muted text in a font, wrapped at the right edge of the window.
void weak_wrapped(std::string_view text, fw::FontId font);
// The same in any colour.
void wrapped_text(std::string_view text, fw::FontId font, fw::Color colour);

}  // namespace vexo
