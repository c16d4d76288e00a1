/*
 * Draws one curve's submenu and writes most choices straight into the PlotCurve it was given. Two
 * outcomes are handed back through the context's pointers instead: a calibration request and the
 * index of a curve to remove. The caller must point data, pending_calibration and remove_request
 * at live objects before the call. The rows are rebuilt from the curve's state in each frame, so
 * no menu state is kept here.
 */
#include "plot_view/time/time_curve_menu.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>

#include "i18n/i18n.h"
#include "plot_model/time/curve_decimation.h"
#include "plot_view/common/channel_picker.h"
#include "plot_view/common/curve_rows.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/menu_helpers.h"

namespace vexo {

// Kinds are compared by variant index alone, so the level inside a RefLineCustom does not count:
// passing one custom line removes every custom line in the list.
void toggle_ref_line(std::vector<RefLine>& lines, const RefLine& kind) {
  const auto same = [&](const RefLine& l) { return l.index() == kind.index(); };
  if (std::any_of(lines.begin(), lines.end(), same)) {
    std::erase_if(lines, same);
  } else {
    lines.push_back(kind);
  }
}

std::optional<double> first_custom_level(const std::vector<RefLine>& lines) {
  for (const RefLine& l : lines) {
    if (const auto* c = std::get_if<RefLineCustom>(&l)) return c->value;
  }
  return std::nullopt;
}

void curve_calibration_menu(const Dataset& data, std::size_t channel,
                            std::optional<CalibrationRequest>& pending) {
  // pending keeps its earlier value in frames where no row produces a request.
  if (auto request = calibration_rows(data, channel)) pending = *request;
}

void curve_area_menu(std::size_t area_count, unsigned& area) {
  for (std::size_t i = 0; i < area_count; ++i) {
    // The number shown starts at 1 while the stored index starts at 0; the part after ## ties the
    // ImGui id to the index.
    const std::string label = fmt::format("{} {}##area{}", translate("Zone", "Area"), i + 1, i);
    if (ImGui::Selectable(label.c_str(), area == i)) area = static_cast<unsigned>(i);
  }
}

void curve_ref_lines_menu(std::vector<RefLine>& lines) {
  const auto has = [&](std::size_t kind) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const RefLine& l) { return l.index() == kind; });
  };
  const std::pair<RefLine, const char*> kinds[] = {
      {RefLineMin{}, "Minimum"},
      {RefLineMax{}, "Maximum"},
      {RefLineAvg{}, translate("Moyenne", "Average")},
  };
  for (const auto& [kind, text] : kinds) {
    if (keep_open_selectable(text, has(kind.index()))) toggle_ref_line(lines, kind);
  }
  const std::optional<double> custom = first_custom_level(lines);
  // The tick mirrors whether a custom line exists. Without one the level is 0, so ticking the box
  // appends a line at 0; unticking erases the first custom line, the same one the level field
  // shows and edits.
  bool ticked = custom.has_value();
  double level = custom.value_or(0.0);
  if (ImGui::Checkbox(translate("valeur", "value"), &ticked)) {
    if (ticked) {
      lines.push_back(RefLineCustom{level});
    } else {
      const auto first = std::find_if(lines.begin(), lines.end(), [](const RefLine& l) {
        return std::holds_alternative<RefLineCustom>(l);
      });
      if (first != lines.end()) lines.erase(first);
    }
  }
  ImGui::SameLine();
  if (drag_value("ref_level", level, {.speed = 0.05, .decimals = 3})) {
    for (RefLine& l : lines) {
      if (auto* c = std::get_if<RefLineCustom>(&l)) {
        c->value = level;
        break;
      }
    }
  }
  if (!lines.empty() && ImGui::Button(translate("Tout effacer", "Clear all"))) lines.clear();
}

void time_curve_menu(PlotCurve& curve, const TimeCurveMenuContext& ctx) {
  const Dataset& data = *ctx.data;
  curve_color_row(curve);
  curve_filter_button(data, curve);
  // The index is tested before the lookup, so a curve whose channel the data set lacks counts as
  // uncalibrated.
  const bool calibrated = curve.channel < data.channels.size() && data.channels[curve.channel].cal;
  // The text after ### alone makes the ImGui id, so the submenu stays open when the caption
  // changes between the two forms.
  if (begin_submenu(calibrated ? "Calibration ✔###calibration" : "Calibration…###calibration")) {
    curve_calibration_menu(data, curve.channel, *ctx.pending_calibration);
    ImGui::EndMenu();
  }
  ImGui::Separator();
  menu_caption(translate("Échelle (superposé / décalé)", "Scale (overlay / lanes)"));
  if (keep_open_selectable(translate("Auto (tout)", "Auto (all)"),
                           std::holds_alternative<CurveYModeAutoFull>(curve.y_mode)))
    curve.y_mode = CurveYModeAutoFull{};
  if (keep_open_selectable("Auto (visible)",
                           std::holds_alternative<CurveYModeAutoVisible>(curve.y_mode)))
    curve.y_mode = CurveYModeAutoVisible{};
  if (keep_open_selectable(translate("Fixe", "Fixed"),
                           std::holds_alternative<CurveYModeFixed>(curve.y_mode))) {
    // The range is read before y_mode is replaced, so the fixed bounds start from the range the
    // curve has over the visible span.
    const ValueRange r = curve_y_range(curve, data, ctx.visible.lo, ctx.visible.hi);
    curve.y_mode = CurveYModeFixed{r.low, r.high};
  }
  if (auto* fixed = std::get_if<CurveYModeFixed>(&curve.y_mode)) {
    // Gives the inputs of different curves and windows different salts: window 2 and curve 3 yield
    // 2000009.
    const std::uint64_t salt = ctx.window_id * 1000003u + ctx.curve_index;
    finite_num_input("cfix_min", salt, "min", fixed->min);
    finite_num_input("cfix_max", salt, "max", fixed->max);
  }
  ImGui::Separator();
  if (keep_open_selectable(translate("Cacher la courbe  (H)", "Hide graph  (H)"), curve.hidden))
    curve.hidden = !curve.hidden;
  drag_value_row(translate("décalage X", "X shift"), "shift_x", curve.shift_x,
                 {.speed = 0.01, .suffix = " s", .decimals = 3});
  if (ctx.area_count > 1) {
    const std::string label =
        fmt::format("{} {}###area_menu", translate("Zone :", "Area:"), curve.area + 1);
    if (begin_submenu(label.c_str())) {
      curve_area_menu(ctx.area_count, curve.area);
      ImGui::EndMenu();
    }
  }
  if (ctx.manual_layout) curve_band_row(curve);
  if (begin_submenu(translate("Ligne de référence", "Reference line"))) {
    curve_ref_lines_menu(curve.ref_lines);
    ImGui::EndMenu();
  }
  ImGui::Separator();
  // The curve is not erased here because the caller is still looping over the window's curves; it
  // reads the index after its loop.
  if (ImGui::Button(translate("Supprimer la courbe", "Remove the curve"))) {
    *ctx.remove_request = ctx.curve_index;
    ImGui::CloseCurrentPopup();
  }
}

}  // namespace vexo
