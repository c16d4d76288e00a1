/*
 * Paints text with its numbers rewritten for the current language, measuring the rewritten string
 * to place it by its anchor. The other overloads copy into a string and forward here.
 */
#include "VexoFramework/localized_text.h"

#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"

namespace vexo::fw {

ImRect paint_localized_text(ImDrawList* painter, ImVec2 pos, Anchor anchor, std::string text,
                            FontId font_id, ImU32 color) {
  const std::string shown = localize_numbers(std::move(text));
  ImFont* f = font(font_id);
  const ImVec2 size = text_size(f, shown);
  // How far the box steps back from the position: a 40 px wide text at x = 100 starts at 100, 80
  // or 60 for Min, Center and Max.
  const auto offset = [](Align a, float extent) {
    return a == Align::Min ? 0.0f : a == Align::Center ? extent * 0.5f : extent;
  };
  const ImVec2 min{pos.x - offset(anchor.x, size.x), pos.y - offset(anchor.y, size.y)};
  draw_text(painter, f, min, color, shown);
  return {min, min + size};
}

ImRect paint_localized_text(ImDrawList* painter, ImVec2 pos, Anchor anchor, std::string_view text,
                            FontId font_id, ImU32 color) {
  return paint_localized_text(painter, pos, anchor, std::string(text), font_id, color);
}

// A literal converts equally well to string and string_view, so without this overload such a call
// would be ambiguous.
ImRect paint_localized_text(ImDrawList* painter, ImVec2 pos, Anchor anchor, const char* text,
                            FontId font_id, ImU32 color) {
  return paint_localized_text(painter, pos, anchor, std::string(text), font_id, color);
}

}  // namespace vexo::fw
