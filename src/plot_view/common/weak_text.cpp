/*
 * Draws text in the muted palette colour, on one line or wrapped. The wrapped variants all end in
 * wrapped_text, which sets font, colour and wrapping for a single text and restores them; the row
 * label places its glyphs itself to line up with neighbouring widgets.
 */
#include "plot_view/common/weak_text.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo {

void small_weak_text(std::string_view text) {
  fw::label(text, fw::context().text_styles.small, fw::current_palette().text_muted);
}

void small_weak_row_label(std::string_view text) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  ImFont* small = fw::font(fw::context().text_styles.small);
  const float pad = ImGui::GetStyle().FramePadding.y;
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect bb(pos, {pos.x + fw::text_size(small, text).x, pos.y + ImGui::GetFrameHeight()});
  // Passing the padding as baseline offset lets ImGui align this label with framed widgets on the
  // same line.
  ImGui::ItemSize(bb, pad);
  if (!ImGui::ItemAdd(bb, 0) || !small) return;
  // Both fonts share a baseline: with padding 3 and ascents of 12 and 9, the small text starts 6
  // below the top.
  const float baseline = pos.y + pad + ImGui::GetFont()->Ascent;
  fw::draw_text(window->DrawList, small, {pos.x, baseline - small->Ascent},
                fw::widget_color(fw::current_palette().text_muted), text);
}

void small_weak_wrapped(std::string_view text) {
  weak_wrapped(text, fw::context().text_styles.small);
}

void weak_wrapped(std::string_view text, fw::FontId font) {
  wrapped_text(text, font, fw::current_palette().text_muted);
}

void wrapped_text(std::string_view text, fw::FontId font, fw::Color colour) {
  ImGui::PushFont(fw::font(font));
  ImGui::PushStyleColor(ImGuiCol_Text, fw::widget_color(colour));
  // Zero wraps at the right end of the window's content region.
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

}  // namespace vexo
