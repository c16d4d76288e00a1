/*
 * Headings, muted labels and dividers in the colours of the current palette. The text functions
 * only pick a font and a colour for the shared label call, while the separators reserve their
 * space as an ImGui item and paint inside it.
 */
#include "VexoFramework/widgets/labels.h"

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/text_case.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo::fw {

void section_title(std::string_view text) {
  label(text, semibold_font(14), current_palette().text);
}

void menu_section_label(std::string_view text) {
  label(text, context().text_styles.body, current_palette().text_muted);
}

void caps_label(std::string_view text) {
  label(to_upper(text), mono_medium_font(10.5f), current_palette().text_muted);
}

void weak_label(std::string_view text) {
  label(text, context().text_styles.body, current_palette().text_muted);
}

void thin_separator() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  // Four points on either side of a one-point bar make the item 9 wide.
  const ImVec2 size{pt(4 + 1 + 4), pt(18)};
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
  ImGui::ItemSize(size);
  // An id of 0 registers an item that takes no interaction. When it is clipped, its space has
  // already been reserved above.
  if (!ImGui::ItemAdd(bb, 0)) return;
  const float x = bb.Min.x + pt(4);
  window->DrawList->AddRectFilled({x, bb.Min.y}, {x + pt(1), bb.Max.y},
                                  widget_color(current_palette().border));
}

void spaced_separator() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const ImVec2 size{ImGui::GetContentRegionAvail().x, pt(6 + 1 + 6)};
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
  ImGui::ItemSize(size);
  if (!ImGui::ItemAdd(bb, 0)) return;
  // Half of the 13 points of height, the middle of the line's own point.
  const float y = bb.Min.y + pt(6.5f);
  window->DrawList->AddLine({bb.Min.x, y}, {bb.Max.x, y},
                            widget_color(current_palette().border_faint), pt(1));
}

}  // namespace vexo::fw
