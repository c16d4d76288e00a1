/*
 * Builds the small controls on ImGui's notion of the current item. A button reserves its box,
 * registers it and paints itself; hover texts, popups and pointer gestures then query whichever
 * item was submitted last. These calls must therefore follow their control directly, before
 * another item takes its place.
 */
#include "video_view/pane_widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "VexoFramework/icons.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/tooltip.h"

namespace vexo {

void bar_hover_text(std::string_view text) {
  if (text.empty() || !ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  fw::tooltip(text);
}

bool bar_button(std::string_view id, std::optional<std::string_view> icon, std::string_view text,
                bool selected, fw::Color tint) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float h = ImGui::GetFrameHeight();
  const float icon_px = icon ? fw::pt(14.0f) : 0.0f;
  const ImVec2 text_size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  const float gap = icon && !text.empty() ? style.ItemInnerSpacing.x : 0.0f;
  const float content = icon_px + gap + text_size.x;
  // Without text there is no padding, so an icon narrower than the frame height gives a square.
  // The bar measures its buttons with the same formula, so the two must change together.
  const float w = std::max(h, content + (text.empty() ? 0.0f : style.FramePadding.x * 2.0f));
  const ImGuiID item = window->GetID(id.data(), id.data() + id.size());
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + ImVec2{w, h});
  // Space is taken before the visibility test below, so a clipped button still moves the layout on
  // by its full size.
  ImGui::ItemSize(bb.GetSize(), style.FramePadding.y);
  if (!ImGui::ItemAdd(bb, item)) return false;
  const fw::Response r = fw::button_response(bb, item);
  const ImGuiCol look = selected ? (r.held      ? ImGuiCol_HeaderActive
                                    : r.hovered ? ImGuiCol_HeaderHovered
                                                : ImGuiCol_Header)
                                 : (r.held      ? ImGuiCol_ButtonActive
                                    : r.hovered ? ImGuiCol_ButtonHovered
                                                : ImGuiCol_Button);
  ImGui::RenderFrame(bb.Min, bb.Max, ImGui::GetColorU32(look), true, style.FrameRounding);
  // Icon, gap and text are centred as one block: 50 wide in a 60 wide button starts 5 in from the
  // left.
  float x = bb.Min.x + (w - content) * 0.5f;
  if (icon) {
    fw::Image img = fw::icon_image(*icon, 14.0f, tint);
    img.tint = fw::widget_color(tint);
    fw::draw_image(window->DrawList, img, {x, bb.GetCenter().y - img.size.y * 0.5f});
    x += icon_px + gap;
  }
  if (!text.empty()) {
    window->DrawList->AddText({x, bb.GetCenter().y - text_size.y * 0.5f},
                              ImGui::GetColorU32(ImGuiCol_Text), text.data(),
                              text.data() + text.size());
  }
  return r.clicked;
}

bool popup_under_last_item(bool clicked, const char* popup) {
  if (clicked) {
    ImGui::OpenPopup(popup);
    // Set only in the opening frame and before BeginPopup, which takes the position for the window
    // it begins.
    ImGui::SetNextWindowPos({ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y});
  }
  return ImGui::BeginPopup(popup);
}

ViewGestures gestures_of_last_item() {
  constexpr float kPointsPerNotch = 50.0f;
  const ImGuiIO& io = ImGui::GetIO();
  ViewGestures g;
  // An item stays active while the button is held, so a drag goes on after the pointer leaves the
  // picture. The wheel and double-click below need the pointer over it.
  g.dragged = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);
  if (g.dragged) {
    g.dx = io.MouseDelta.x;
    g.dy = io.MouseDelta.y;
  }
  g.hovered = ImGui::IsItemHovered();
  g.double_clicked = g.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  g.scroll = g.hovered ? io.MouseWheel * kPointsPerNotch : 0.0f;
  return g;
}

float row_inset() {
  return fw::pt(2.0f);
}

void row_text(std::string_view text, fw::Color color) {
  // Pushed and popped around the one text, so later items keep the usual text colour.
  ImGui::PushStyleColor(ImGuiCol_Text, fw::widget_color(color));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

}  // namespace vexo
