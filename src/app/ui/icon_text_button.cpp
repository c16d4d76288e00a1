/*
 * Lets ImGui lay out a text button widened by the icon's room, then paints the icon over its left
 * side.
 */
#include "app/ui/icon_text_button.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo {

bool icon_text_button(std::string_view icon, std::string_view text, std::string_view id) {
  if (ImGui::GetCurrentWindow()->SkipItems) return false;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float room = fw::pt(14) + style.ItemInnerSpacing.x;
  const ImVec2 text_size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  // ImGui does not show what follows "##", so buttons with equal texts still differ by `id`.
  const std::string label = std::string(text) + "##" + std::string(id);
  // The text is aligned right to leave the icon its room.
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, {1.0f, 0.5f});
  // A text 80 wide with a 14 icon, an inner spacing of 4 and a padding of 4 gives 106.
  const bool clicked =
      ImGui::ButtonEx(label.c_str(), {text_size.x + room + style.FramePadding.x * 2.0f, 0.0f});
  ImGui::PopStyleVar();
  // Must be read before another item is submitted, which would replace the rectangle.
  const ImRect bb(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  const fw::Color tint = fw::current_palette().icon;
  fw::Image img = fw::icon_image(icon, 14, tint);
  img.tint = fw::widget_color(tint);
  fw::draw_image(ImGui::GetWindowDrawList(), img,
                 {bb.Min.x + style.FramePadding.x, bb.GetCenter().y - img.size.y * 0.5f});
  return clicked;
}

}  // namespace vexo
