/*
 * Computes statistics per curve over a time range, draws them as a table with clickable times, and
 * asks for a typed time in a second dialog. show_minmax_window picks the range, takes the rows
 * from the cache held in the plot window and hands them to the body, which reports clicks without
 * acting on the window. The caller then stores the range choice and fills the clipboard. Both
 * dialogs return the cursor time asked for instead of moving the cursor.
 */
#include "plot_view/time/minmax_window.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "VexoFramework/color.h"
#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/theme.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_stats.h"
#include "plot_model/common/tick_labels.h"
#include "plot_view/common/menu_helpers.h"

namespace vexo {

std::vector<CurveRangeStats> maxmin_rows(const std::vector<PlotCurve>& curves, const Dataset& data,
                                         double lo, double hi, bool whole_span) {
  std::vector<CurveRangeStats> rows;
  for (const PlotCurve& c : curves) {
    if (c.hidden) continue;
    // A curve without a result leaves no gap, so a row's index is not its curve's index; label and
    // colour therefore travel in the row.
    if (auto row = curve_range_stats(data, c, lo, hi, whole_span)) rows.push_back(std::move(*row));
  }
  return rows;
}

std::string maxmin_clipboard_text(const std::vector<CurveRangeStats>& rows) {
  std::string out =
      fmt::format("{}\tMin\tMin X\tMax\tMax X\t{}\t{}\tσ\tN\n", translate("Canal", "Channel"),
                  translate("Moy", "Avg"), translate("Moy |x|", "Avg |x|"));
  for (const CurveRangeStats& r : rows) {
    // The nine fields follow the order of the header line. localize_numbers is left out here,
    // unlike in the on-screen table.
    out +=
        fmt::format("{}\t{:.6f}\t{:.3f}\t{:.6f}\t{:.3f}\t{:.6f}\t{:.6f}\t{:.6f}\t{}\n", r.label,
                    r.min, r.min_time, r.max, r.max_time, r.mean, r.mean_abs, r.std_dev, r.count);
  }
  return out;
}

// The key is the range and the whole-span choice alone: a change in the curves, their hidden flags
// or the data shows up only once cache.rows is emptied or the key changes. A NaN bound differs
// from itself and so recomputes on each call. The reference points into the window and its content
// is replaced by the next recomputation.
const std::vector<CurveRangeStats>& cached_maxmin_rows(PlotWindow& w, const Dataset& data,
                                                       double lo, double hi) {
  MinMaxRows& cache = w.minmax_rows;
  // Exact comparison on purpose: any move of the range recomputes, nothing else does.
  if (!cache.rows || cache.lo != lo || cache.hi != hi || cache.whole_span != w.minmax_full_range) {
    cache.rows = maxmin_rows(w.curves, data, lo, hi, w.minmax_full_range);
    cache.lo = lo;
    cache.hi = hi;
    cache.whole_span = w.minmax_full_range;
  }
  return *cache.rows;
}

// A click changes whole_span at once, but lo, hi and rows were chosen by the caller beforehand, so
// the new choice shows its figures on the next frame.
MinMaxOutcome minmax_window_body(double lo, double hi, bool& whole_span,
                                 const std::vector<CurveRangeStats>& rows, std::uint64_t id) {
  MinMaxOutcome out;
  const std::string range = localize_numbers(fmt::format("T1 = {:.3f} s    T2 = {:.3f} s", lo, hi));
  ImGui::TextUnformatted(range.c_str());
  ImGui::SameLine();
  ImGui::TextDisabled("|");
  ImGui::SameLine();
  // The explicit size keeps the selectable as wide as its text; by default it would stretch over
  // the rest of the line and leave no room for the items after it.
  if (ImGui::Selectable(translate("Zone visible", "Visible range"), !whole_span,
                        ImGuiSelectableFlags_None,
                        ImGui::CalcTextSize(translate("Zone visible", "Visible range"))))
    whole_span = false;
  ImGui::SameLine();
  if (ImGui::Selectable(translate("Tout", "All"), whole_span, ImGuiSelectableFlags_None,
                        ImGui::CalcTextSize(translate("Tout", "All"))))
    whole_span = true;
  ImGui::SameLine();
  ImGui::TextDisabled("|");
  ImGui::SameLine();
  if (ImGui::Button(translate("Copier", "Copy"))) out.copy = maxmin_clipboard_text(rows);
  hover_text(
      translate("Copier le tableau dans le presse-papiers", "Copy the table to the clipboard"));
  ImGui::Separator();
  const std::string grid_id = fmt::format("mm_grid{}", id);
  // The extra 1.5 makes room for the header: four rows ask for 5.5 line heights. Beyond 360 points
  // the child scrolls.
  const float height = std::min(
      fw::pt(360), (static_cast<float>(rows.size()) + 1.5f) * ImGui::GetFrameHeightWithSpacing());
  if (ImGui::BeginChild("mm_scroll", {0, height})) {
    if (ImGui::BeginTable(grid_id.c_str(), 9,
                          ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
      const char* headers[] = {
          translate("Canal", "Channel"),   "Min", "Min X", "Max", "Max X", translate("Moy", "Avg"),
          translate("Moy |x|", "Avg |x|"), "σ",   "N"};
      ImGui::TableNextRow();
      ImGui::PushFont(fw::font(fw::semibold_font(13.0f)));
      for (const char* h : headers) {
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(h);
      }
      ImGui::PopFont();
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const CurveRangeStats& r = rows[i];
        ImGui::PushID(static_cast<int>(i));
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextColored(fw::to_im_vec4({r.color.r, r.color.g, r.color.b, r.color.a}), "%s",
                           r.label.c_str());
        const auto number = [](double v) {
          const std::string t = localize_numbers(fmt::format("{:.3f}", v));
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(t.c_str());
        };
        const auto link = [&](double v, const char* id_text) {
          // The text after ## is not displayed; it separates the two links of a row when both
          // times read the same, as for a constant curve. PushID separates the rows.
          const std::string t = localize_numbers(fmt::format("{:.3f}", v)) + "##" + id_text;
          ImGui::TableNextColumn();
          ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
          if (ImGui::Selectable(t.c_str(), false, ImGuiSelectableFlags_None)) out.cursor = v;
          ImGui::PopStyleColor();
          if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        };
        number(r.min);
        link(r.min_time, "min_x");
        number(r.max);
        link(r.max_time, "max_x");
        number(r.mean);
        number(r.mean_abs);
        number(r.std_dev);
        ImGui::TableNextColumn();
        ImGui::Text("%zu", r.count);
        ImGui::PopID();
      }
      ImGui::EndTable();
    }
  }
  // Due whatever BeginChild returned, whereas EndTable is called only when BeginTable returned
  // true.
  ImGui::EndChild();
  menu_caption(translate("Clic sur Min X / Max X : placer le curseur.",
                         "Click Min X / Max X to move the cursor."));
  return out;
}

std::optional<double> show_minmax_window(PlotWindow& w, const Dataset& data, XRange full_time) {
  if (!w.minmax_open) return std::nullopt;
  const XRange range = w.minmax_full_range ? full_time : XRange{w.view_start, w.view_end};
  const std::vector<CurveRangeStats> rows = cached_maxmin_rows(w, data, range.lo, range.hi);
  MinMaxOutcome out;
  bool whole = w.minmax_full_range;
  ImGui::SetNextWindowSize({fw::pt(620), 0}, ImGuiCond_FirstUseEver);
  const std::string title = fmt::format("Max & Min###maxmin_wnd{}", w.id);
  if (fw::begin_dialog(title.c_str(), &w.minmax_open, ImGuiWindowFlags_NoCollapse))
    out = minmax_window_body(range.lo, range.hi, whole, rows, w.id);
  ImGui::End();
  w.minmax_full_range = whole;
  if (out.copy) ImGui::SetClipboardText(out.copy->c_str());
  return out.cursor;
}

// With a span of 0 to 90, "120" gives 90 and "-5" gives 0. span.lo must not exceed span.hi, as
// std::clamp requires.
std::optional<double> move_to_target(std::string_view text, XRange span) {
  const auto v = parse_setting_number(text);
  if (!v) return std::nullopt;
  return std::clamp(*v, span.lo, span.hi);
}

std::optional<double> show_moveto_window(PlotWindow& w, XRange full_time) {
  if (!w.moveto_open) return std::nullopt;
  std::optional<double> target;
  bool confirmed = false;
  const std::string title = fmt::format("{}###moveto_wnd{}", translate("Aller à…", "Go to…"), w.id);
  ImGui::SetNextWindowSize({0, 0}, ImGuiCond_Always);
  if (fw::begin_dialog(title.c_str(), &w.moveto_open,
                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize)) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(translate("temps (s) :", "time (s):"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(fw::pt(90));
    // Applies to the next item, so it must stay just before the InputText. It waits while another
    // item is active, so that pressing OK does not lose the focus to the field.
    if (!ImGui::IsAnyItemActive() || ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    confirmed = ImGui::InputText("##moveto", &w.moveto_text, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    // The |= still draws the button on the frame where Enter confirmed; a short-circuiting ||
    // would skip it.
    confirmed |= ImGui::Button("OK");
  }
  ImGui::End();
  if (confirmed) {
    // Text that gives no number leaves target empty, and the dialog closes all the same.
    target = move_to_target(w.moveto_text, full_time);
    w.moveto_open = false;
  }
  return target;
}

}  // namespace vexo
