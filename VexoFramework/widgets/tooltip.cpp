#include "VexoFramework/widgets/tooltip.h"

#include <imgui_internal.h>

#include <algorithm>

namespace vexo::fw {

float tooltip_wrap_width() {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float display = ImGui::GetMainViewport()->Size.x;
  // The box's side margins are the window padding in force where the tooltip opens.
  const float room = display - 2.0f * (style.DisplaySafeAreaPadding.x + style.WindowPadding.x);
  return std::max(std::min(ImGui::GetFontSize() * 32.0f, room), ImGui::GetFontSize());
}

void begin_tooltip() {
  const float width = tooltip_wrap_width();
  ImGui::BeginTooltip();
  // The wrap position is in the tooltip's own coordinates: its text starts after its padding.
  ImGui::PushTextWrapPos(ImGui::GetCurrentWindow()->WindowPadding.x + width);
}

void end_tooltip() {
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

void tooltip(std::string_view text) {
  begin_tooltip();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  end_tooltip();
}

void item_tooltip(std::string_view text, ImGuiHoveredFlags flags) {
  if (ImGui::IsItemHovered(flags)) tooltip(text);
}

}  // namespace vexo::fw
