/*
 * Draws the settings of the lap report and the lap trend, and the popups that show them. Each
 * context menu hands its settings function to report_popup, which opens the popup on request and
 * runs that function while it is open. The settings functions change the PlotWindow directly and
 * share the list of curves with its remove buttons.
 */
#include "plot_view/reports/report_menus.h"

#include <fmt/format.h>
#include <imgui.h>

#include <optional>
#include <string>

#include "VexoFramework/color.h"
#include "VexoFramework/kept_inside.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/reports/lap_stats.h"
#include "plot_model/reports/trend_model.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/common/weak_text.h"

namespace vexo {
namespace {

// One curve: the remove button, then its label in its colour. True when the button was
// clicked.
bool curve_list_row(const PlotCurve& curve, const Dataset& session) {
  // The label is the same on each row, so the caller must push a distinct id around it.
  const bool remove = ImGui::SmallButton("×");
  ImGui::SameLine();
  const std::string label = curve_label(session, curve);
  const CurveColor c = curve.color;
  ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4({c.r, c.g, c.b, c.a}));
  ImGui::TextUnformatted(label.c_str());
  ImGui::PopStyleColor();
  return remove;
}

// A selectable as wide as its text, which keeps the popup open, next to the one before.
bool report_choice_button(std::string_view text, bool selected) {
  // Copied because ImGui needs a null-terminated label.
  const std::string label(text);
  return ImGui::Selectable(label.c_str(), selected, ImGuiSelectableFlags_DontClosePopups,
                           ImGui::CalcTextSize(label.c_str()));
}

void report_popup(const char* prefix, PlotWindow& window, bool open, const Dataset& session,
                  void (*body)(PlotWindow&, const Dataset&)) {
  char id[48];
  // One byte is kept for the terminator. The longer prefix has 19 characters, so even a 20-digit
  // id gives 39, which fits.
  const auto end = fmt::format_to_n(id, sizeof id - 1, "{}{}", prefix, window.id).out;
  *end = '\0';
  // Requested in a single frame, while the begin call below runs each time to keep an open popup
  // alive.
  if (open) ImGui::OpenPopup(id);
  // EndPopup may only follow a begin that returned true.
  if (!fw::begin_popup_inside_display(id)) return;
  body(window, session);
  ImGui::EndPopup();
}

}  // namespace

void curve_list_section(PlotWindow& window, const Dataset& session) {
  menu_caption(translate("Canaux", "Channels"));
  if (window.curves.empty()) {
    small_weak_text(translate("(glisser-déposer depuis le panneau)", "(drag from the panel)"));
    return;
  }
  // Removal waits until the loop is over, since erasing inside it would shift the curves still to
  // be drawn. One curve at most goes per frame.
  std::optional<std::size_t> removal;
  for (std::size_t i = 0; i < window.curves.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (curve_list_row(window.curves[i], session)) removal = i;
    ImGui::PopID();
  }
  if (removal) remove_window_curve(window, *removal);
}

void lap_report_settings(PlotWindow& window, const Dataset& session) {
  menu_caption(translate("Rapport de laps", "Lap report"));
  curve_list_section(window, session);
}

void trend_settings(PlotWindow& window, const Dataset& session) {
  menu_caption(translate("Tendance par laps", "Lap trend"));
  ImGui::TextUnformatted(translate("Statistique", "Statistic"));
  // Keeps SameLine away from the first choice, which would otherwise land beside the caption
  // above.
  bool first = true;
  for (const TrendStat stat : {TrendStat::Max, TrendStat::Min, TrendStat::Avg, TrendStat::Range}) {
    if (!first) ImGui::SameLine();
    first = false;
    ImGui::PushID(static_cast<int>(stat));
    // The choices leave the popup open, so several statistics can be tried in turn.
    if (report_choice_button(trend_stat_name(stat), window.settings.trend.trend_stat == stat))
      window.settings.trend.trend_stat = stat;
    ImGui::PopID();
  }
  ImGui::Separator();
  curve_list_section(window, session);
}

void lap_report_context_menu(PlotWindow& window, bool open, const Dataset& session) {
  report_popup("lap_report_settings", window, open, session, &lap_report_settings);
}

void trend_context_menu(PlotWindow& window, bool open, const Dataset& session) {
  report_popup("trend_settings", window, open, session, &trend_settings);
}

}  // namespace vexo
