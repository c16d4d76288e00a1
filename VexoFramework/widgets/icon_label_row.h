#pragma once
// A one-line prompt or warning: an embedded icon and its message, both in one colour.

#include <optional>
#include <string_view>

#include "VexoFramework/color.h"
#include "VexoFramework/fonts.h"

namespace vexo::fw {

// The icon at 14 points tinted `color`, then the text in `color`. `font` is the caller's
// styling of the text (the body style when none); an unknown icon name shows the fallback
// icon. Lays out as a horizontal row: the next item goes below.
void icon_label_row(std::string_view icon, std::string_view text, Color color,
                    std::optional<FontId> font = std::nullopt);

}  // namespace vexo::fw
