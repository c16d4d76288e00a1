/*
 * Draws the body of the diagram's menu, whose controls write straight into the window's settings
 * and curve list. A gg_max of zero stands for the automatic scale.
 */
#include "plot_view/instruments/gg_menus.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "VexoFramework/widgets/input.h"
#include "i18n/i18n.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/reports/report_menus.h"

namespace vexo {

void gg_scale_row(std::uint64_t window_id, double& gg_max, double scale) {
  // The input edits a copy, so the automatic scale is shown without being stored: with gg_max at 0
  // and a scale of 2.5 the field reads 2.5, and gg_max stays 0 until the input reports a change.
  double shown = gg_max > 0.0 ? gg_max : scale;
  if (fw::num_input("gg_max", static_cast<int>(window_id), translate("échelle max", "max scale"),
                    shown)) {
    // NaN needs its own test, since std::max(NaN, 0.0) returns NaN. A negative entry becomes 0,
    // which is automatic again.
    gg_max = std::isnan(shown) ? 0.0 : std::max(shown, 0.0);
  }
  if (gg_max > 0.0) {
    ImGui::SameLine();
    if (ImGui::Button("auto")) gg_max = 0.0;
  }
}

void gg_plot_settings(PlotWindow& window, double scale, const Dataset& session) {
  menu_caption(translate("Diagramme G-G", "G-G diagram"));
  ImGui::Checkbox(translate("Suivre le zoom des fenêtres temps", "Follow the time windows' zoom"),
                  &window.settings.gg.gg_follow);
  gg_scale_row(window.id, window.settings.gg.gg_max, scale);
  if (window.curves.size() >= 2) {
    icon_before("arrow-right-left");
    if (ImGui::Button(translate("Échanger X et Y", "Swap X and Y"))) {
      std::swap(window.curves[0], window.curves[1]);
      // The cached points pair the channels in the old order, so they must go whenever the curves
      // are swapped.
      window.gg_points.reset();
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::Separator();
  curve_list_section(window, session);
}

}  // namespace vexo
