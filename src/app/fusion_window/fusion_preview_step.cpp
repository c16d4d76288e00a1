/*
 * Shows a fusion configuration as text and reports a click on its compute button. The
 * configuration is only read: its mode and its noise summary become two lines, followed by a fixed
 * note on the output. The computation is left to the caller, which learns of the click from the
 * return value.
 */
#include "app/fusion_window/fusion_preview_step.h"

#include <imgui.h>

#include <string>

#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/tooltip.h"
#include "app/fusion_window/fusion_fields.h"
#include "app/ui/icon_text_button.h"
#include "i18n/i18n.h"
#include "session/fusion/fusion_wizard_rules.h"

namespace vexo {

bool fusion_preview_step(const FusionConfig& config) {
  fw::section_title(translate("Aperçu", "Preview"));
  const std::string mode = std::string("Mode : ") + fusion_mode_label(config.mode).now();
  ImGui::TextUnformatted(mode.c_str());
  const std::string summary = localize_numbers(fusion_noise_summary(config));
  ImGui::TextUnformatted(summary.c_str());
  ImGui::Separator();
  fusion_weak_text(
      {"Sortie : fused_lat/lon/alt, fused_vn/ve/vd (NED), fused_roll/pitch/yaw. La "
       "position suit le GPS (couplage lâche).",
       "Output: fused_lat/lon/alt, fused_vn/ve/vd (NED), fused_roll/pitch/yaw. "
       "Position follows GPS (loosely coupled)."});
  // Kept in a variable because the tooltip below belongs to the last item drawn, so it has to come
  // before the return.
  const bool clicked = icon_text_button(
      "rotate-cw", translate("Calculer la fusion", "Compute fusion"), "fusion_compute");
  fw::item_tooltip(translate(
      "Lance le calcul et injecte les canaux fused_* (visibles ensuite dans le panneau Canaux, "
      "la carte et les tracés).",
      "Runs the computation and injects the fused_* channels (then visible in the channel "
      "panel, map and plots)."));
  return clicked;
}

}  // namespace vexo
