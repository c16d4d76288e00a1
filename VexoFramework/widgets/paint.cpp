#include "VexoFramework/widgets/paint.h"

#include <algorithm>

#include "VexoFramework/theme.h"

namespace vexo::fw {

ImU32 widget_color(Color c) {
  ImU32 col = to_im_u32(c);
  const float alpha = ImGui::GetStyle().Alpha;
  if (alpha >= 1.0f) return col;
  const auto a = static_cast<ImU32>(static_cast<float>((col >> IM_COL32_A_SHIFT) & 0xFF) * alpha);
  return (col & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
}

ImVec2 text_size(ImFont* f, std::string_view text) {
  if (!f || text.empty()) return {0, f ? f->FontSize : 0};
  return f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

std::string cut_to_width(ImFont* f, std::string_view text, float width) {
  if (!f || text_size(f, text).x <= width) return std::string(text);
  constexpr std::string_view kEllipsis = "…";
  const float room = std::max(width - text_size(f, kEllipsis).x, 0.0f);
  // Measuring stops before the first character that passes the room, never inside one.
  const char* fits = text.data();
  f->CalcTextSizeA(f->FontSize, room, 0.0f, text.data(), text.data() + text.size(), &fits);
  std::string cut(text.data(), fits);
  cut += kEllipsis;
  return cut;
}

void draw_text(ImDrawList* list, ImFont* f, ImVec2 pos, ImU32 color, std::string_view text) {
  if (!f || text.empty()) return;
  list->AddText(f, f->FontSize, pos, color, text.data(), text.data() + text.size());
}

void label(std::string_view text, FontId font_id, Color color) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  ImFont* f = font(font_id);
  const ImVec2 size = text_size(f, text);
  // On the line's text baseline like the toolkit's own text, so that a label beside a field
  // (or after AlignTextToFramePadding) reads on the same line as the field's text.
  const ImVec2 at{window->DC.CursorPos.x,
                  window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset};
  const ImRect bb(at, at + size);
  ImGui::ItemSize(size, 0.0f);
  if (!ImGui::ItemAdd(bb, 0)) return;
  draw_text(window->DrawList, f, bb.Min, widget_color(color), text);
}

Response button_response(const ImRect& bb, ImGuiID id) {
  Response r;
  bool hovered = false, held = false;
  r.clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  r.hovered = hovered;
  r.held = held;
  r.id = id;
  r.rect = bb;
  return r;
}

}  // namespace vexo::fw
