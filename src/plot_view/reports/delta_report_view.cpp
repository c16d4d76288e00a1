/*
 * Draws the reference lap as a table of segments, with the other laps' losses and gains per
 * segment and summed up to it. delta_report collects the laps, lets the settings row change how
 * the lap is cut, and only then asks the cache for the rows, so a new choice counts in the same
 * frame. delta_table puts the header above a scrolling child and the segment and total rows inside
 * it. Header and rows line up because they share the column widths and place the k-th delta pair
 * under the k-th lap that is not the reference. A click on a row leaves its time range in the
 * window's pending_time_range.
 */
#include "plot_view/reports/delta_report_view.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <string>
#include <vector>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "i18n/i18n.h"
#include "plot_model/reports/delta_report_model.h"
#include "plot_model/reports/report_laps.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/common/weak_text.h"
#include "plot_view/reports/report_cells.h"

namespace vexo {
namespace {

// Points, turned into pixels when a row is drawn. Another lap takes two delta columns, so with two
// other laps a row is 74 + 74 + 4 * 70 = 428 points wide.
constexpr float kSegmentWidth = 74.0f;
constexpr float kReferenceWidth = 74.0f;
constexpr float kDeltaWidth = 70.0f;

fw::Color tone_colour(const fw::Palette& pal, DeltaTone tone) {
  switch (tone) {
    case DeltaTone::Loss:
      return pal.loss;
    case DeltaTone::Gain:
      return pal.gain;
    case DeltaTone::Neutral:
      // Neutral shares the final return; without a default case a compiler can still warn when a
      // new tone is not handled.
      break;
  }
  return pal.plot_text;
}

// [SECTION] Settings row

void cutting_row(PlotWindow& w) {
  struct Choice {
    SegMode mode;
    const char* fr;
    const char* en;
    const char* id;
  };
  static constexpr std::array<Choice, 3> kChoices{{
      {SegMode::Sectors, "Secteurs", "Sectors", "##seg_sectors"},
      {SegMode::Corners, "Virages", "Corners", "##seg_corners"},
      {SegMode::Step, "Pas", "Step", "##seg_step"},
  }};
  // Mode and step are edited as copies and compared with the settings at the end.
  SegMode mode = seg_mode(w.settings.time);
  double step = seg_step_m(w.settings.time);
  small_weak_row_label(translate("Découpage", "Split by"));
  for (const Choice& c : kChoices) {
    ImGui::SameLine();
    // ImGui hides what follows "##" but still hashes it into the item's id. The `true` given to
    // CalcTextSize leaves that part out of the measure, so a choice is as wide as its visible
    // word.
    const std::string label = std::string(translate(c.fr, c.en)) + c.id;
    const ImVec2 size = ImGui::CalcTextSize(label.c_str(), nullptr, true);
    if (ImGui::Selectable(label.c_str(), mode == c.mode, 0, size)) mode = c.mode;
  }
  // Tests the copy, so the step field appears in the very frame in which Step is picked.
  if (mode == SegMode::Step) {
    ImGui::SameLine();
    drag_value(
        "##seg_step_m", step,
        {.speed = 10.0, .min = 20.0, .max = 5000.0, .suffix = " m", .decimals = 0, .width = 80.0f});
  }
  // Compared through the same getters that filled the copies, so an untouched row leaves the
  // stored fields as they are.
  if (mode != seg_mode(w.settings.time) || step != seg_step_m(w.settings.time)) {
    w.settings.time.seg_mode = mode;
    w.settings.time.seg_step_m = step;
  }
}

// [SECTION] Table

void header_rows(const fw::Palette& pal, std::span<const ReportLap> laps, std::size_t reference,
                 float scroll_x) {
  const fw::FontId small = fw::context().text_styles.small;
  // A cell only views its text, so the joined label needs a name that lives until the row is
  // drawn; a temporary would leave the cell dangling.
  const std::string ref_label = laps[reference].label + " (s)";
  std::vector<ReportCell> first{
      {"Segment", kSegmentWidth, pal.plot_text},
      {ref_label, kReferenceWidth, report_colour(laps[reference].colour)}};
  // One blank cell spans the segment and reference columns, 74 + 74 = 148 points, so the first
  // delta title starts under the first other lap.
  std::vector<ReportCell> second{{"", kSegmentWidth + kReferenceWidth, pal.text_muted}};
  for (std::size_t k = 0; k < laps.size(); ++k) {
    if (k == reference) continue;
    // As wide as the two delta columns below it: 2 * 70 = 140 points.
    first.push_back({laps[k].label, 2.0f * kDeltaWidth, report_colour(laps[k].colour)});
    second.push_back({"\u0394", kDeltaWidth, pal.text_muted});
    second.push_back({translate("cumul", "cum."), kDeltaWidth, pal.text_muted});
  }
  const fw::FontId strong = fw::medium_font(small.size);
  report_cell_row(first, {strong, strong}, scroll_x);
  report_cell_row(second, {small, small}, scroll_x);
}

void segment_rows(const fw::Palette& pal, PlotWindow& w, const DeltaReportCache& cache,
                  std::size_t others) {
  const ReportRowFonts fonts = report_body_fonts();
  const float width =
      kSegmentWidth + kReferenceWidth + 2.0f * kDeltaWidth * static_cast<float>(others);
  // Sized once and never grown, because the cells view these strings and a reallocation would move
  // them. Slot 0 is the reference time, 1 + 2k the segment delta and 2 + 2k the cumulative one:
  // with two other laps, k = 1 uses slots 3 and 4 of 5.
  std::vector<std::string> texts(1 + 2 * others);
  std::vector<ReportCell> cells;
  cells.reserve(2 + 2 * others);
  for (std::size_t i = 0; i < cache.rows.size(); ++i) {
    const DeltaRow& row = cache.rows[i];
    if (!report_row_visible(width)) {
      report_skip_row(width);
      continue;
    }
    cells.clear();
    texts[0] = delta_seconds_text(row.reference_time);
    cells.push_back({row.label, kSegmentWidth, pal.cursor});
    cells.push_back({texts[0], kReferenceWidth, pal.plot_text});
    // A row with fewer deltas than other laps ends early and leaves its last columns blank.
    for (std::size_t k = 0; k < others && k < row.deltas.size(); ++k) {
      const DeltaCellText seg = delta_cell_text(row.deltas[k].segment_delta);
      const DeltaCellText cum = delta_cell_text(row.deltas[k].cumulative_delta);
      texts[1 + 2 * k] = seg.text;
      texts[2 + 2 * k] = cum.text;
      cells.push_back({texts[1 + 2 * k], kDeltaWidth, tone_colour(pal, seg.tone)});
      cells.push_back({texts[2 + 2 * k], kDeltaWidth, tone_colour(pal, cum.tone)});
    }
    const fw::Response r =
        report_clickable_row(ImGui::GetCurrentWindow()->GetID(static_cast<int>(i)), cells, fonts);
    hover_text(translate("Clic : zoomer les courbes sur ce segment",
                         "Click: zoom the plots on this segment"));
    // A segment without a time range ignores the click.
    if (r.clicked && row.time_range) {
      w.pending_time_range = XRange{row.time_range->first, row.time_range->second};
    }
  }
}

void total_row(const fw::Palette& pal, const DeltaReportCache& cache, std::size_t others) {
  const std::string total = delta_seconds_text(cache.total);
  // Given its full size up front, so the cells' views of earlier texts stay valid while later ones
  // are filled in.
  std::vector<DeltaCellText> last(others);
  std::vector<ReportCell> cells{{"TOTAL", kSegmentWidth, pal.text, true},
                                {total, kReferenceWidth, pal.plot_text, true}};
  for (std::size_t k = 0; k < others; ++k) {
    // The last segment's cumulative delta is the total for the lap. back() needs at least one row,
    // which delta_report checks before it draws the table; a lap without a delta there gets NaN.
    const auto& deltas = cache.rows.back().deltas;
    last[k] = delta_cell_text(k < deltas.size() ? deltas[k].cumulative_delta
                                                : std::numeric_limits<double>::quiet_NaN());
    cells.push_back({last[k].text, kDeltaWidth, tone_colour(pal, last[k].tone)});
    // Fills the cumulative column, so the next lap's total stays under its own heading.
    cells.push_back({"", kDeltaWidth, pal.plot_text});
  }
  report_cell_row(cells, report_body_fonts());
}

void delta_table(const fw::Palette& pal, PlotWindow& w, std::span<const ReportLap> laps,
                 const DeltaReportCache& cache) {
  const std::size_t reference = cache.reference.value_or(0);
  // Cannot wrap below zero: delta_report returns early when there are no laps.
  const std::size_t others = laps.size() - 1;
  // The header looks the child up by this same string, and the window id keeps the scroll
  // positions of several delta reports apart.
  const std::string child = fmt::format("delta_rep_{}", w.id);
  ImGui::Separator();
  // The header follows the rows when a narrow pane scrolls them sideways.
  header_rows(pal, laps, reference, report_child_scroll_x(child));
  ImGui::Separator();
  if (ImGui::BeginChild(child.c_str(), {0, 0}, false, ImGuiWindowFlags_HorizontalScrollbar)) {
    // Without spacing the rows touch and step by exactly the row height; the separator below gets
    // the normal spacing back.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
    segment_rows(pal, w, cache, others);
    ImGui::PopStyleVar();
    ImGui::Separator();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
    total_row(pal, cache, others);
    ImGui::PopStyleVar();
  }
  // ImGui wants EndChild whatever BeginChild returned.
  ImGui::EndChild();
}

}  // namespace

void delta_report(PlotWindow& window, const FrameContext& ctx, const Dataset& session,
                  double cursor_time) {
  const std::span<const ComparedTrace> compared = ctx.compared;
  const std::vector<ReportLap> laps = shown_report_laps(ctx, session, cursor_time, true);
  // The "no data" hint is already on screen here, and leaving before PushID keeps the id stack
  // balanced.
  if (laps.empty()) return;
  ImGui::PushID("delta_report");
  cutting_row(window);
  if (seg_mode(window.settings.time) == SegMode::Sectors && ctx.split_lines.empty()) {
    small_weak_wrapped(translate(
        "Pas de ligne de split : le tour entier fait un seul secteur. Tracez des splits (carte "
        "\u2192 circuit) ou choisissez \u00ab Virages \u00bb.",
        "No split line: the whole lap is one sector. Draw splits (map \u2192 circuit) or pick "
        "\u201cCorners\u201d."));
  }
  const DeltaReportCache& cache = delta_report_cache(window, ctx, laps, session);
  if (cache.rows.empty()) {
    report_centred_weak_text(translate("Trace GPS insuffisante pour découper le tour.",
                                       "GPS track too short to split the lap."));
  } else {
    delta_table(frame_palette(ctx), window, laps, cache);
  }
  ImGui::PopID();
}

}  // namespace vexo
