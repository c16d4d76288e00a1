/*
 * Draws the rows of the histogram's right-click menu and writes the choices straight into the
 * window's settings, edited through references. The setting rows also return whether they changed
 * anything; the menu itself has no use for that result. Below them comes one submenu per curve. A
 * removal asked there is only noted as an index and carried out after the loop, so the curve list
 * keeps its size while it is walked, and a linearization request leaves through the caller's
 * optional slot.
 */
#include "plot_view/tables/histogram_menus.h"

#include <imgui.h>

#include <cmath>
#include <string>
#include <string_view>

#include "VexoFramework/color.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/reports/lap_stats.h"
#include "plot_model/tables/histogram_model.h"
#include "plot_view/common/channel_picker.h"
#include "plot_view/common/curve_rows.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/common/weak_text.h"

namespace vexo {
namespace {

// A selectable as wide as its text, for two choices on one row; the menu stays open.
bool hist_choice(std::string_view label, bool selected) {
  // A string_view need not end in a null character, which ImGui's label calls rely on, hence the
  // copy.
  const std::string text(label);
  return ImGui::Selectable(text.c_str(), selected, ImGuiSelectableFlags_DontClosePopups,
                           {ImGui::CalcTextSize(text.c_str()).x, 0.0f});
}

// Two choices over one bool: the first stands for `first_value`.
bool hist_choice_row(std::string_view first, std::string_view second, bool first_value,
                     bool& setting) {
  bool changed = false;
  // A click on the choice already in force also returns true, so the old value is compared before
  // it is overwritten: with `setting` equal to `first_value`, clicking the first choice reports no
  // change.
  if (hist_choice(first, setting == first_value)) {
    changed = setting != first_value;
    setting = first_value;
  }
  ImGui::SameLine();
  if (hist_choice(second, setting != first_value)) {
    changed = setting == first_value;
    setting = !first_value;
  }
  return changed;
}

// A submenu whose button text is drawn in the curve's colour; the content keeps the menu's.
}  // namespace

// A stored count outside the bounds is left as it is while the row is merely shown; only an edit
// writes to `bins`.
bool hist_bins_row(unsigned& bins) {
  // The field shows the count in use, which a layout may have asked beyond the bounds.
  double shown = static_cast<double>(histogram_bin_count(bins));
  if (!drag_value_row(translate("bandes", "bins"), "hist_bins", shown,
                      {.speed = 1.0,
                       .min = static_cast<double>(kHistogramMinBins),
                       .max = static_cast<double>(kHistogramMaxBins),
                       .decimals = 0,
                       .width = 60.0f}))
    return false;
  // Rounded before the cast, which would truncate: 59.6 becomes 60, not 59.
  bins = static_cast<unsigned>(histogram_bin_count(static_cast<std::size_t>(std::lround(shown))));
  return true;
}

bool hist_unit_row(bool& percent) {
  return hist_choice_row("%", translate("secondes", "seconds"), true, percent);
}

// Stacked stands for false, the reverse of the unit row, where the first choice stands for true.
bool hist_overlay_row(bool& overlay) {
  return hist_choice_row(translate("Empilés", "Stacked"), translate("Superposés", "Overlaid"),
                         false, overlay);
}

void histogram_curve_menu(std::vector<PlotCurve>& curves, std::size_t index, const Dataset& session,
                          std::optional<CalibrationRequest>& calibration_edit,
                          std::optional<std::size_t>& removal) {
  if (index >= curves.size()) return;
  PlotCurve& c = curves[index];
  curve_menu_head_rows(session, c, calibration_edit);
  // Unlike the table, a histogram window may lose its last curve: it then shows the hint.
  if (ImGui::Button(translate("Supprimer", "Remove"))) {
    removal = index;
    ImGui::CloseCurrentPopup();
  }
}

void histogram_settings_menu(PlotWindow& w, const Dataset& session,
                             std::optional<CalibrationRequest>& calibration_edit) {
  small_weak_text(translate("Histogramme", "Histogram"));
  hist_bins_row(w.settings.hist.hist_bins);
  hist_unit_row(w.settings.hist.hist_percent);
  hist_overlay_row(w.settings.hist.hist_overlay);
  ImGui::Checkbox(translate("Suivre le zoom (période visible)", "Follow zoom (visible period)"),
                  &w.settings.hist.hist_follow);
  hover_text(
      translate("Distribution calculée sur la période zoomée des fenêtres temps ;\n"
                "décoché : sur toute la série.",
                "Distribution computed over the time windows' zoomed period;\n"
                "unchecked: over the whole series."));
  ImGui::Separator();
  small_weak_text(translate("Canaux", "Channels"));

  std::optional<std::size_t> removal;
  for (std::size_t i = 0; i < w.curves.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const PlotCurve& c = w.curves[i];
    // The id comes only from the part after ###, so it stays the same when the label changes; the
    // pushed index tells the curves apart.
    if (coloured_submenu("● " + curve_label(session, c) + "###hist_curve",
                         {c.color.r, c.color.g, c.color.b, c.color.a})) {
      histogram_curve_menu(w.curves, i, session, calibration_edit, removal);
      ImGui::EndMenu();
    }
    ImGui::PopID();
  }
  if (removal && *removal < w.curves.size()) {
    remove_window_curve(w, *removal);
    // Caches pair with curves by index: with curve 1 of 3 gone, entry 1 would still be the removed
    // curve's.
    w.view_caches.hist_caches.clear();
  }
}

}  // namespace vexo
