/*
 * Lists the corners of the shown laps in a table, under a bar with the detection thresholds.
 * corner_report picks the laps, takes the rows from the window's cache, then draws the bar and
 * either the table or a note that no corner was found. The rows are fetched before the bar is
 * drawn, so in the frame of an edit the table still shows those found with the earlier thresholds.
 * Clicking a row does not move any view: it leaves a time range pending in the window.
 */
#include "plot_view/reports/corner_report_view.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/row_flow.h"
#include "i18n/i18n.h"
#include "plot_model/reports/corner_report_model.h"
#include "plot_model/reports/report_laps.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/reports/report_cells.h"

namespace vexo {
namespace {

// Only the Lap tone depends on the row. Text leaves the switch for the return at the end, which
// also serves a tone that has no case.
fw::Color cell_colour(const fw::Palette& pal, CornerTone tone, const CornerRow& row) {
  switch (tone) {
    case CornerTone::Highlight:
      return pal.cursor;
    case CornerTone::Lap:
      return report_colour(row.lap_colour);
    case CornerTone::Loss:
      return pal.loss;
    case CornerTone::Gain:
      return pal.gain;
    case CornerTone::Text:
      break;
  }
  return pal.plot_text;
}

// [SECTION] Settings bar

// Starts the next item of the bar beside the last one, or under it when the line has less
// than `width` pixels left; either way on the baseline of the fields' texts. True beside.
bool next_in_bar(float width) {
  const bool beside = fw::same_line_if_fits(width);
  // The alignment applies to the current line, so it must follow the choice between staying on the
  // line and starting a new one.
  ImGui::AlignTextToFramePadding();
  return beside;
}

// next_in_bar wraps on this width, so the font has to match the one the label is drawn in, or
// items would wrap too early or too late.
float weak_label_width(std::string_view text) {
  return fw::text_size(fw::font(fw::context().text_styles.body), text).x;
}

// A weak label, then a drag value on the same line with its hover text.
void threshold_field(std::string_view label, std::string_view id, double& value,
                     const DragOptions& options, std::string_view hover) {
  fw::weak_label(label);
  ImGui::SameLine();
  drag_value(id, value, options);
  hover_text(hover);
}

void detection_bar(PlotWindow& w, int corners) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const DragOptions radius{.speed = 5.0, .min = 20.0, .max = 1000.0, .suffix = " m", .decimals = 0};
  const DragOptions angle{
      .speed = 1.0, .min = 5.0, .max = 180.0, .suffix = " \u00b0", .decimals = 0};
  // The fields edit a copy, which is written back at the end only if it differs. Merely showing
  // the bar therefore leaves corner_cfg as it was.
  CornerConfig cfg = corner_config(w.settings.time);
  ImGui::AlignTextToFramePadding();
  threshold_field(translate("Rayon max", "Max radius"), "##r_enter", cfg.r_enter, radius,
                  translate("Au-dessous de ce rayon de courbure, on est en virage",
                            "Below this curvature radius, the car is cornering"));
  const char* min_angle = translate("Angle min", "Min angle");
  // Asks for the room of the whole item, label, gap and field, so the two are not parted by a
  // wrap: a label of 60 pixels, a gap of 8 and a field of 70 need 138.
  next_in_bar(weak_label_width(min_angle) + spacing + fw::pt(angle.width));
  threshold_field(min_angle, "##min_angle", cfg.min_angle_deg, angle,
                  translate("Changement de cap minimal pour retenir un virage",
                            "Minimum heading change to keep a corner"));
  const std::string count =
      localize_numbers(fmt::format("{} {}", corners, translate("virages", "corners")));
  // The separator parts the count from the fields beside it; under them it has nothing to part.
  if (next_in_bar(fw::pt(9.0f) + spacing + weak_label_width(count))) {
    fw::thin_separator();
    ImGui::SameLine();
  }
  fw::weak_label(count);
  if (cfg != corner_config(w.settings.time)) w.settings.time.corner_cfg = cfg;
}

// [SECTION] Table

void corner_rows(const fw::Palette& pal, PlotWindow& w, std::span<const CornerRow> rows,
                 std::span<const CornerColumnInfo> columns, bool comparing) {
  const ReportRowFonts fonts = report_body_fonts();
  // Both buffers are reused from row to row. The texts stay in place until their row is drawn, so
  // the cells may refer to them.
  std::vector<ReportCell> cells(columns.size());
  std::vector<CornerCell> texts(columns.size());
  float width = 0.0f;
  for (const CornerColumnInfo& c : columns) width += c.width;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CornerRow& row = rows[i];
    // The caller has set the item spacing to zero. It is popped here so that the separator gets
    // its normal spacing, then pushed again, which keeps the caller's own pop balanced. The first
    // row needs no separator, as the header's lies just above it.
    if (comparing && row.starts_group && i > 0) {
      ImGui::PopStyleVar();
      ImGui::Separator();
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
    }
    // A row out of view is skipped without building its texts, but still takes up its place, so
    // the scroll range covers all the rows.
    if (!report_row_visible(width)) {
      report_skip_row(width);
      continue;
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
      texts[c] = corner_cell(row, columns[c].column, comparing);
      cells[c] = {texts[c].text, columns[c].width, cell_colour(pal, texts[c].tone, row)};
    }
    // The id comes from the row's index in the full list, skipped rows included, so scrolling does
    // not change it.
    const fw::Response r =
        report_clickable_row(ImGui::GetCurrentWindow()->GetID(static_cast<int>(i)), cells, fonts);
    if (r.hovered) hover_text(corner_hover_text(row.corner));
    // Asks for the corner with a margin of 1 on both sides: an entry at 42.0 and an exit at 47.5
    // give the range 41.0 to 48.5.
    if (r.clicked)
      w.pending_time_range = XRange{row.metrics.t_entry - 1.0, row.metrics.t_exit + 1.0};
  }
}

// The table's width in points: the content area's, less the rows' scrollbar when they
// overflow the height left under the header.
float table_width(std::span<const CornerRow> rows, bool comparing) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const float separator = style.ItemSpacing.y;  // a separator takes no height of its own
  // Mirrors what corner_table puts above the rows: a separator, the header row and another
  // separator. A change there has to be made here too.
  const float header = 2.0f * separator + fw::pt(kReportRowHeight) + style.ItemSpacing.y;
  // Must add up to what corner_rows draws, group separators included: 10 rows of 20 pixels with
  // two later groups and a spacing of 4 come to 208, which overflows a height of 200 and makes
  // room for the scrollbar.
  float body = fw::pt(kReportRowHeight) * static_cast<float>(rows.size());
  if (comparing) {
    for (std::size_t i = 1; i < rows.size(); ++i) body += rows[i].starts_group ? separator : 0.0f;
  }
  const float scrollbar = body > avail.y - header ? style.ScrollbarSize : 0.0f;
  // Column widths are in points, so the pixels are divided by the size of one point: at 1.5 pixels
  // per point, 900 pixels are 600 points.
  return std::max(0.0f, avail.x - scrollbar) / fw::pt(1.0f);
}

void corner_table(const fw::Palette& pal, PlotWindow& w, std::span<const CornerRow> rows,
                  bool comparing) {
  // Fitted to the pane, so that the rows never scroll sideways away from their header.
  const std::vector<CornerColumnInfo> columns =
      fitted_corner_columns(comparing, table_width(rows, comparing));
  std::vector<ReportCell> header;
  for (const CornerColumnInfo& c : columns)
    header.push_back({translate(c.title_fr, c.title_en), c.width, pal.plot_text, true});
  ImGui::Separator();
  report_cell_row(header, report_body_fonts());
  ImGui::Separator();
  const std::string child = fmt::format("corner_rep_{}", w.id);
  if (ImGui::BeginChild(child.c_str(), {0, 0}, false)) {
    // Without spacing the rows touch, and their heights add up to the total that table_width
    // counted on.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
    corner_rows(pal, w, rows, columns, comparing);
    ImGui::PopStyleVar();
  }
  // ImGui requires this call whatever BeginChild returned, so it stays outside the condition.
  ImGui::EndChild();
}

}  // namespace

void corner_report(PlotWindow& window, const FrameContext& ctx, const Dataset& session,
                   double cursor_time) {
  const std::span<const ComparedTrace> compared = ctx.compared;
  const std::vector<ReportLap> laps = shown_report_laps(ctx, session, cursor_time, false);
  // Leaves before PushID, which keeps the id stack balanced.
  if (laps.empty()) return;
  ImGui::PushID("corner_report");
  const CornerReportCache& cache = corner_report_cache(window, ctx, laps, session);
  // Drawn even when there are no rows, since its fields are the way to loosen thresholds that let
  // no corner through.
  detection_bar(window, corner_count(cache.rows));
  if (cache.rows.empty()) {
    report_centred_weak_text(
        translate("Aucun virage détecté \u2014 vérifiez la trace GPS, ou augmentez le rayon max.",
                  "No corner detected \u2014 check the GPS track, or raise the max radius."));
  } else {
    corner_table(frame_palette(ctx), window, cache.rows, !compared.empty());
  }
  ImGui::PopID();
}

}  // namespace vexo
