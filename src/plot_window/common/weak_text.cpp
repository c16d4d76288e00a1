/*
 * Draws text in the theme's small style and muted colour, on one call or wrapped.
 */
#include "plot_window/common/weak_text.h"

#include <imgui.h>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo {

void small_weak_text(std::string_view text) {
  fw::label(text, fw::context().text_styles.small, fw::current_palette().text_muted);
}

void small_weak_wrapped(std::string_view text) {
  ImGui::PushFont(fw::font(fw::context().text_styles.small));
  ImGui::PushStyleColor(ImGuiCol_Text, fw::widget_color(fw::current_palette().text_muted));
  // Zero wraps at the right edge of the window's content.
  ImGui::PushTextWrapPos(0.0f);
  // The explicit end lets the view lack a terminating null.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

}  // namespace vexo
