// The numeric table's right-click menu: the grid frequency offered from the channels' rates,
// following the cursor, the copy to the clipboard and one submenu per curve.

#include <imgui.h>

#include <string>

#include "VexoFramework/color.h"
#include "i18n/i18n.h"
#include "plot_model/reports/lap_stats.h"
#include "plot_view/common/channel_picker.h"
#include "plot_view/common/curve_rows.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/common/weak_text.h"
#include "plot_view/tables/table_view.h"

namespace vexo {
namespace {

// Lists one line per rate group; a click makes that group's rate the table's. Without any group
// there is nothing to pick from, and a field in Hz, dragged between the table's limits, takes the
// place of the list.
void table_rate_choices(PlotWindow& w, const Dataset& session) {
  const std::vector<TableRateGroup> groups = table_rate_groups(w.curves, session);
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const TableRateGroup& g = groups[k];
    // The visible text is part of the id when ## is used, so the index keeps two lines with equal
    // text apart.
    ImGui::PushID(static_cast<int>(k));
    const std::string label = localize_numbers(table_rate_text(g.rate)) + "  ·  " +
                              table_group_names(g.names) + "##tbl_rate";
    if (keep_open_selectable(label, table_rate_selected(w.settings.table.table_hz, g.rate)))
      w.settings.table.table_hz = g.rate;
    ImGui::PopID();
  }
  if (groups.empty()) {
    DragOptions options;
    options.speed = 0.1;
    options.min = kTableMinHz;
    options.max = kTableMaxHz;
    options.suffix = " Hz";
    options.decimals = 2;
    drag_value("tbl_hz", w.settings.table.table_hz, options);
  }
}

}  // namespace

void table_settings_menu(PlotWindow& w, const Dataset& session, const TableGrid& grid,
                         std::optional<CalibrationRequest>& calibration_edit) {
  small_weak_text(translate("Table numérique", "Numeric table"));
  small_weak_text(translate("Fréquence (cadences des canaux)", "Frequency (channel rates)"));
  table_rate_choices(w, session);
  ImGui::Checkbox(translate("Suivre le curseur", "Follow cursor"), &w.table_follow_cursor);
  if (ImGui::Button(translate("Copier (presse-papiers)", "Copy (clipboard)"))) {
    // `grid` was built before the menu ran, so the copy follows the rows of this frame; a rate
    // picked just above counts from the next one.
    ImGui::SetClipboardText(table_clipboard_text(w.curves, session, grid).c_str());
    ImGui::CloseCurrentPopup();
  }
  ImGui::Separator();
  small_weak_text(translate("Canaux", "Channels"));
  std::optional<std::size_t> removal;
  for (std::size_t i = 0; i < w.curves.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const PlotCurve& c = w.curves[i];
    // Pushed around the submenu's button only and popped before its content, which keeps the
    // menu's own text colour. The pop comes before the test on `open`, so the style stack stays
    // balanced either way.
    ImGui::PushStyleColor(ImGuiCol_Text,
                          fw::to_im_vec4({c.color.r, c.color.g, c.color.b, c.color.a}));
    // Only the part after ### makes the id, the same for every curve; the pushed index separates
    // them.
    const std::string label = "● " + table_column_name(c, session) + "###tbl_curve";
    const bool open = begin_submenu(label.c_str());
    ImGui::PopStyleColor();
    if (open) {
      table_curve_menu(w.curves, i, session, calibration_edit, removal);
      ImGui::EndMenu();
    }
    ImGui::PopID();
  }
  // After the list, so that it never changes while it is walked; an index past the end does
  // nothing.
  if (removal) remove_window_curve(w, *removal);
}

// Draws one curve's rows. Edits go straight into the curve, while a removal is handed back as an
// index and closes the popup. An index past the end draws nothing and leaves both slots as they
// were.
void table_curve_menu(std::vector<PlotCurve>& curves, std::size_t index, const Dataset& session,
                      std::optional<CalibrationRequest>& calibration_edit,
                      std::optional<std::size_t>& removal) {
  if (index >= curves.size()) return;
  PlotCurve& c = curves[index];
  curve_menu_head_rows(session, c, calibration_edit);
  // The last curve stays: a table keeps at least one column.
  if (curves.size() >= 2 && ImGui::Button(translate("Supprimer", "Remove"))) {
    removal = index;
    ImGui::CloseCurrentPopup();
  }
}

}  // namespace vexo
