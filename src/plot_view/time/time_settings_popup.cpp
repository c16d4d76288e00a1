/*
 * Builds the context menu of a time window from top to bottom and edits the PlotWindow in place.
 * Work that goes beyond the window's display settings is left as a request: the lap cut in
 * pending_lap_cut, calibration in the caller's optional. Area edits keep two lists in step, since
 * each curve stores an index into the area heights. A curve marked for removal stays in the list
 * until the per-curve loop has ended.
 */
#include "plot_view/time/time_settings_popup.h"

#include <fmt/format.h>
#include <imgui.h>

#include <cmath>
#include <limits>

#include "VexoFramework/color.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/reports/lap_stats.h"
#include "plot_model/time/time_layout.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/time/time_curve_menu.h"

namespace vexo {

YLayoutSharedFixed fixed_layout_start(const std::vector<PlotCurve>& curves) {
  // Starting at +inf and −inf lets the first number win and makes an empty list fail the test
  // below. That test is strict, so curves that are all constant at 5 give (0, 1) rather than a
  // range of no height.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const PlotCurve& c : curves) {
    if (!std::isnan(c.full_min)) lo = std::min(lo, c.full_min);
    if (!std::isnan(c.full_max)) hi = std::max(hi, c.full_max);
  }
  if (std::isfinite(lo) && std::isfinite(hi) && lo < hi) return {lo, hi};
  return {0.0, 1.0};
}

void add_time_area(std::vector<float>& heights) {
  if (heights.size() >= kMaxTimeAreas) return;
  double sum = 0.0;
  for (float h : heights) sum += h;
  // Heights 1 and 3 add an area of height 2. An empty list, a mean that is not finite or one under
  // 0.1 gives 0.1, so the new area has some height.
  const double mean = heights.empty() ? 0.1 : sum / static_cast<double>(heights.size());
  heights.push_back(static_cast<float>(std::isfinite(mean) ? std::max(mean, 0.1) : 0.1));
}

void remove_last_time_area(std::vector<float>& heights, std::vector<PlotCurve>& curves) {
  // One area has to remain, and the test also keeps size() − 1 below from wrapping.
  if (heights.size() < 2) return;
  heights.pop_back();
  // Taken after pop_back, so it is the new last index: going from three areas to two, a curve in
  // area 2 moves to area 1 and the others keep theirs.
  const auto last = static_cast<unsigned>(heights.size() - 1);
  for (PlotCurve& c : curves) c.area = std::min(c.area, last);
}

void time_areas_menu(std::vector<PlotCurve>& curves, std::vector<float>& heights) {
  // Read once before the buttons, so an area added in this frame changes the caption and the
  // offered buttons in the next one.
  const std::size_t n = heights.size();
  menu_caption(fmt::format(
      "{} {}", n, translate("zone(s) — séparateurs déplaçables", "area(s) — draggable dividers")));
  if (n < kMaxTimeAreas && ImGui::Button(translate("Ajouter une zone", "Add area")))
    add_time_area(heights);
  if (n >= 2 && ImGui::Button(translate("Supprimer la dernière zone", "Remove last area")))
    remove_last_time_area(heights, curves);
  // Equal values are all that matters here, since time_plot passes the list through
  // normalize_area_heights before using it.
  if (n >= 2 && ImGui::Button(translate("Égaliser les hauteurs", "Equalize heights")))
    std::fill(heights.begin(), heights.end(), 1.0f);
  menu_caption(translate("Affecter une courbe : menu de la courbe → Zone",
                         "Assign a graph: curve menu → Area"));
}

void time_plot_settings(PlotWindow& w, const TimeCommandFrame& frame, const Dataset& data,
                        std::optional<CalibrationRequest>& pending_calibration) {
  if (begin_submenu(translate("Curseur", "Cursor"))) {
    time_cursor_menu(w, frame.cursor);
    ImGui::EndMenu();
  }
  if (begin_submenu("Zoom")) {
    time_zoom_menu(w, frame);
    ImGui::EndMenu();
  }
  if (ImGui::Selectable("Max & Min…  (Ctrl+M)", w.minmax_open)) w.minmax_open = !w.minmax_open;
  if (keep_open_selectable(
          translate("Min/Max sur le tracé  (Maj+M)", "Min/Max on graph  (Shift+M)"),
          w.settings.time.show_minmax))
    w.settings.time.show_minmax = !w.settings.time.show_minmax;
  ImGui::Separator();
  menu_caption(translate("Disposition Y", "Y layout"));
  // The tag serves only for its type; its value is ignored.
  const auto is = [&](auto tag) { return std::holds_alternative<decltype(tag)>(w.y_layout); };
  if (ImGui::Selectable(translate("Auto (zone visible)", "Auto (visible range)"),
                        is(YLayoutSharedAutoVisible{})))
    w.y_layout = YLayoutSharedAutoVisible{};
  hover_text(translate("Échelle commune, ajustée en continu à la portion visible",
                       "Shared scale, continuously fit to the visible range"));
  // Choosing this while the layout is already fixed computes the starting bounds again and
  // replaces typed ones.
  if (ImGui::Selectable(translate("Fixe", "Fixed"), is(YLayoutSharedFixed{})))
    w.y_layout = fixed_layout_start(w.curves);
  if (ImGui::Selectable(translate("Superposé", "Overlay"), is(YLayoutOverlay{})))
    w.y_layout = YLayoutOverlay{};
  if (ImGui::Selectable(translate("Décalé", "Lanes"), is(YLayoutLanes{})))
    w.y_layout = YLayoutLanes{};
  if (ImGui::Selectable(translate("Manuel", "Manual"), is(YLayoutManual{})))
    w.y_layout = YLayoutManual{};
  hover_text(translate("Chaque courbe est placée par ses bords haut/bas (menu de la courbe)",
                       "Each graph is placed by its top/bottom edges (curve menu)"));
  if (auto* fixed = std::get_if<YLayoutSharedFixed>(&w.y_layout)) {
    // Bounds typed by the user are theirs: the program stops fitting them to the data.
    const bool typed_min = finite_num_input("shfix_min", w.id, "min", fixed->min);
    const bool typed_max = finite_num_input("shfix_max", w.id, "max", fixed->max);
    if (typed_min || typed_max) fixed->fitted = false;
  }
  if (begin_submenu(translate("Zones", "Areas"))) {
    time_areas_menu(w.curves, w.settings.time.area_heights);
    ImGui::EndMenu();
  }
  ImGui::Checkbox(translate("Vue 3D (plans par courbe)", "3D view (per-curve planes)"),
                  &w.settings.time3d.fx3d);
  hover_text(
      translate("Chaque courbe sur son plan de profondeur — glisser : pivoter,\nmolette : "
                "zoom, PgUp/PgDn : courbe de premier plan",
                "Each curve on its own depth plane — drag: rotate,\nwheel: zoom, "
                "PgUp/PgDn: front curve"));
  icon_before("scissors");
  if (ImGui::Button(translate("Couper le lap au curseur", "Split lap at cursor"))) {
    // Only the cursor time is recorded here; the laps themselves are not touched by the popup.
    w.pending_lap_cut = frame.cursor;
    ImGui::CloseCurrentPopup();
  }
  hover_text(translate("Ajoute une coupe manuelle (Séance → Laps… pour gérer la découpe)",
                       "Adds a manual cut (Session → Laps… to manage the split)"));
  ImGui::Separator();
  menu_caption(translate("Courbes", "Curves"));
  std::optional<std::size_t> remove;
  // An empty height list still counts as one area.
  const std::size_t areas = std::max<std::size_t>(w.settings.time.area_heights.size(), 1);
  for (std::size_t i = 0; i < w.curves.size(); ++i) {
    PlotCurve& c = w.curves[i];
    // The submenus share one ### id, so the index pushed here is what keeps the curves apart.
    ImGui::PushID(static_cast<int>(i));
    ImGui::PushStyleColor(ImGuiCol_Text,
                          fw::to_im_vec4({c.color.r, c.color.g, c.color.b, c.color.a}));
    const std::string label = "● " + curve_label(data, c) + "###curve";
    const bool open = begin_submenu(label.c_str());
    // Popped before the submenu's contents are built, so only the caption takes the curve's
    // colour, and popped whether or not the submenu is open.
    ImGui::PopStyleColor();
    if (open) {
      time_curve_menu(c, {.data = &data,
                          .pending_calibration = &pending_calibration,
                          .visible = {w.view_start, w.view_end},
                          .window_id = w.id,
                          .curve_index = i,
                          .area_count = areas,
                          .manual_layout = std::holds_alternative<YLayoutManual>(w.y_layout),
                          .remove_request = &remove});
      ImGui::EndMenu();
    }
    ImGui::PopID();
  }
  // Erasing inside the loop would shift the later curves while c still refers into the vector,
  // hence the single removal here.
  if (remove) remove_window_curve(w, *remove);
}

}  // namespace vexo
