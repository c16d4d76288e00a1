/*
 * Places a tinted icon and a text side by side in one ImGui group, so the pair counts as a single
 * item for the layout that follows.
 */
#include "VexoFramework/widgets/icon_label_row.h"

#include <imgui.h>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo::fw {

namespace {
constexpr float kIconLabelRowIconSize = 14.0f;
}

void icon_label_row(std::string_view icon, std::string_view text, Color color,
                    std::optional<FontId> font) {
  ImGui::BeginGroup();
  image(icon_image(icon, kIconLabelRowIconSize, color));
  ImGui::SameLine();
  label(text, font.value_or(context().text_styles.body), color);
  ImGui::EndGroup();
}

}  // namespace vexo::fw
