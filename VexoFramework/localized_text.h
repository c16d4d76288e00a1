#pragma once
// Numbers painted straight onto plots and maps, in the notation of the current language.

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "VexoFramework/fonts.h"

namespace vexo::fw {

// Which point of the text's box sits on the position.
enum class Align : unsigned char { Min, Center, Max };
struct Anchor {
  Align x = Align::Min;
  Align y = Align::Min;
};

// Paints the text after `localize_numbers`; returns the rectangle it covers.
ImRect paint_localized_text(ImDrawList* painter, ImVec2 pos, Anchor anchor, std::string text,
                            FontId font, ImU32 color);
ImRect paint_localized_text(ImDrawList* painter, ImVec2 pos, Anchor anchor, std::string_view text,
                            FontId font, ImU32 color);
ImRect paint_localized_text(ImDrawList* painter, ImVec2 pos, Anchor anchor, const char* text,
                            FontId font, ImU32 color);
template <class T, class = std::enable_if_t<!std::is_convertible_v<T, std::string_view>>>
ImRect paint_localized_text(ImDrawList* painter, ImVec2 pos, Anchor anchor, const T& value,
                            FontId font, ImU32 color) {
  return paint_localized_text(painter, pos, anchor, fmt::format("{}", value), font, color);
}

}  // namespace vexo::fw
