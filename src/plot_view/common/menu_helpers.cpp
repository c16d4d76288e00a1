#include "plot_view/common/menu_helpers.h"

#include <imgui.h>

#include <string>

#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/tooltip.h"

namespace vexo {

void hover_text(std::string_view text) {
  fw::item_tooltip(text);
}

void menu_caption(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

void icon_before(std::string_view icon) {
  fw::image(fw::icon_image(icon, 14.0f, fw::current_palette().icon));
  ImGui::SameLine();
}

bool keep_open_selectable(std::string_view label, bool selected) {
  const std::string text(label);
  return ImGui::Selectable(text.c_str(), selected, ImGuiSelectableFlags_DontClosePopups);
}

bool begin_submenu(const char* label, bool enabled) {
  // The toolkit lays a child menu over its parent's right edge by the inner item spacing;
  // with none, the child menu starts where the parent ends and hides none of its rows.
  // Popped once the child menu has begun, so its own rows keep the usual spacing.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, {0.0f, ImGui::GetStyle().ItemInnerSpacing.y});
  const bool open = ImGui::BeginMenu(label, enabled);
  ImGui::PopStyleVar();
  return open;
}

bool coloured_submenu(std::string_view label, fw::Color colour) {
  const std::string text(label);
  ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(colour));
  const bool open = begin_submenu(text.c_str());
  ImGui::PopStyleColor();
  return open;
}

}  // namespace vexo
