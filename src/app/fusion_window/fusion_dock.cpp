#include "app/fusion_window/fusion_dock.h"

#include <imgui.h>

#include <array>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/glyph_buttons.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/tooltip.h"
#include "app/fusion_window/fusion_inputs_step.h"
#include "app/fusion_window/fusion_noise_step.h"
#include "app/fusion_window/fusion_preview_step.h"
#include "app/ui/icon_text_button.h"
#include "i18n/i18n.h"
#include "session/fusion/fusion_wizard_rules.h"

namespace vexo {

namespace {

constexpr std::array<FusionText, 3> kStepTabs{{
    {"1 · Entrées", "1 · Inputs"},
    {"2 · Bruits", "2 · Noise"},
    {"3 · Aperçu", "3 · Preview"},
}};

// True when the cross was clicked.
bool header_row() {
  ImGui::Dummy({0, fw::pt(4)});
  fw::label(translate("Σ  Fusion GNSS/INS", "Σ  GNSS/INS fusion"),
            fw::context().text_styles.heading, fw::current_palette().text);
  ImGui::SameLine();
  // The cross at the right end of the row.
  const float cross = ImGui::GetFrameHeight();
  ImGui::SetCursorPosX(
      std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - cross));
  const bool clicked = fw::close_cross_button("fusion_dock_close").clicked;
  fw::item_tooltip(translate("Fermer", "Close"));
  return clicked;
}

// The tabs act before the content, so a click shows its step in the same frame.
void step_tabs(std::uint8_t& step) {
  for (std::uint8_t tab = 0; tab < kStepTabs.size(); ++tab) {
    if (tab > 0) ImGui::SameLine();
    const std::string label = std::string(kStepTabs[tab].now()) + "##fusion_step";
    ImGui::PushID(tab);
    const ImVec2 size = ImGui::CalcTextSize(kStepTabs[tab].now());
    if (ImGui::Selectable(label.c_str(), step == tab, 0, {size.x, 0})) step = tab;
    ImGui::PopID();
  }
}

// Back and Next act after the content: their step is drawn from the next frame on.
void navigation_row(std::uint8_t& step) {
  if (fusion_step_has_back(step)) {
    if (icon_text_button("chevron-left", translate("Précédent", "Back"), "fusion_back")) --step;
    ImGui::SameLine();
  }
  // Tested after Back, so Back on the preview shows Next in the same frame.
  if (fusion_step_has_next(step) && ImGui::Button(translate("Suivant ▶", "Next ▶"))) ++step;
}

// Height of the navigation row and the separator above it, kept below the scroll area.
float footer_height() {
  const ImGuiStyle& style = ImGui::GetStyle();
  return ImGui::GetFrameHeight() + style.ItemSpacing.y * 2.0f + 1.0f;
}

}  // namespace

bool show_fusion_dock(FusionDockState& dock, const Dataset& session, FusionConfig& config) {
  if (!dock.open) return false;
  const bool close = header_row();
  ImGui::Separator();
  std::uint8_t step = clamp_fusion_step(dock.step);
  step_tabs(step);
  ImGui::Separator();
  bool changed = false;
  bool run = false;
  if (ImGui::BeginChild("fusion_step_content", {0, -footer_height()})) {
    switch (step) {
      case 0:
        fusion_inputs_step(config, session, changed);
        break;
      case 1:
        fusion_noise_step(config, changed);
        break;
      default:
        run = fusion_preview_step(config);
        break;
    }
  }
  ImGui::EndChild();
  run |= changed;
  ImGui::Separator();
  navigation_row(step);
  dock.step = step;
  if (close) dock.open = false;
  return run;
}

}  // namespace vexo
