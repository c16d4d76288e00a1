/*
 * Centres a label by moving the layout cursor, then registers it with ImGui so that it takes up
 * space and is skipped when clipped.
 */
#include "VexoFramework/tiling/centered_hint.h"

#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo::fw {

void centered_hint(const ImRect& area, std::string_view text) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  ImFont* f = font(TextStyle::Body);
  const ImVec2 size = text_size(f, text);
  // Flooring puts the text on whole pixels, which keeps glyphs from blurring.
  const ImVec2 pos = ImFloor(area.GetCenter() - size * 0.5f);
  ImGui::SetCursorScreenPos(pos);
  ImGui::ItemSize(size);
  if (!ImGui::ItemAdd(ImRect(pos, pos + size), 0)) return;
  draw_text(window->DrawList, f, pos, widget_color(current_palette().text), text);
}

}  // namespace vexo::fw
