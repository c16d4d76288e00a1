/*
 * Draws the lap report as a table of ImGui cells, one row per lap with its times, its sectors and
 * the min, max and mean of each curve. lap_report gathers rows, statistics and best times, draws
 * two header lines, then steps through the visible rows in a scrolling child. For each row,
 * lr_row_cells paints the texts and lr_row_item lays one clickable item over them. Columns line up
 * because headers and rows place the same widths in the same order with zero item spacing. A left
 * click leaves the lap's time range in the window; a right click is passed to the context menu.
 */
#include "plot_window/lap_report_view.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "VexoFramework/color.h"
#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/paint.h"
#include "plot_window/curve_display.h"
#include "plot_window/lap_report_model.h"
#include "plot_window/lap_stats.h"
#include "plot_window/report_menus.h"
#include "windows/i18n.h"

namespace vexo {
namespace {

// Points.
constexpr float kLrRowHeight = 18.0f;
// lr_headers, lr_row_cells and the row_width sum each spell out the columns, so a column added to
// one must be added to the other two.
constexpr float kLrLapWidth = 46.0f;
constexpr float kLrTimeWidth = 76.0f;
constexpr float kLrSectorWidth = 58.0f;
constexpr float kLrStatWidth = 76.0f;
// Alpha is 14 of 255 because the fill is painted over the texts, which must stay readable.
constexpr ImU32 kLrHoverFill = IM_COL32(8, 9, 10, 14);

ImU32 lr_colour(CurveColor c) {
  return fw::to_im_u32({c.r, c.g, c.b, c.a});
}

// A label exactly `width` × the row height, its text centred; not interactive, so that the
// row under it takes the pointer.
void lr_cell(std::string_view text, float width, ImFont* font, ImU32 colour) {
  ImGuiWindow* win = ImGui::GetCurrentWindow();
  const ImVec2 size{fw::pt(width), fw::pt(kLrRowHeight)};
  const ImRect bb(win->DC.CursorPos, {win->DC.CursorPos.x + size.x, win->DC.CursorPos.y + size.y});
  // The space is claimed before the early return, so an empty or clipped cell still holds its
  // column.
  ImGui::ItemSize(size);
  // Keeps the next cell on this line; it touches this one only while the caller has pushed zero
  // item spacing.
  ImGui::SameLine();
  if (text.empty() || !ImGui::ItemAdd(bb, 0)) return;
  const ImVec2 ts = fw::text_size(font, text);
  fw::draw_text(win->DrawList, font,
                {bb.Min.x + (size.x - ts.x) * 0.5f, bb.Min.y + (size.y - ts.y) * 0.5f}, colour,
                text);
}

// Ends a row of cells: the next item starts on the next line.
void lr_end_row() {
  // After SameLine the current line still has the cells' height, so this moves down one row and
  // adds no blank line.
  ImGui::NewLine();
}

void lr_centred_weak(const char* text) {
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ImVec2 size = ImGui::CalcTextSize(text);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Clamped at zero: a text larger than the free space starts at its corner instead of outside it.
  ImGui::SetCursorScreenPos({at.x + std::max((avail.x - size.x) * 0.5f, 0.0f),
                             at.y + std::max((avail.y - size.y) * 0.5f, 0.0f)});
  fw::weak_label(text);
}

void lr_note(std::string_view text, fw::Color colour) {
  ImGui::PushFont(fw::font(fw::context().text_styles.small));
  ImGui::PushStyleColor(ImGuiCol_Text, fw::widget_color(colour));
  // Position 0 wraps at the right edge of the content region.
  ImGui::PushTextWrapPos(0.0f);
  // The end is passed because a string_view need not be zero-terminated.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

struct LrLook {
  ImFont* small = nullptr;
  ImFont* strong = nullptr;
  ImFont* body = nullptr;
  ImU32 text = 0;
  ImU32 highlight = 0;
  ImU32 title = 0;
  ImU32 weak = 0;
};

LrLook lr_look() {
  const fw::Palette& p = fw::current_palette();
  const fw::TextStyles& styles = fw::context().text_styles;
  LrLook look;
  look.small = fw::font(styles.small);
  look.strong = fw::font(fw::semibold_font(styles.small.size));
  look.body = fw::font(fw::FontId{12.0f, fw::Family::Monospace});
  look.text = fw::to_im_u32(p.plot_text);
  look.highlight = fw::to_im_u32(p.cursor);
  look.title = fw::widget_color(p.text);
  look.weak = fw::widget_color(p.text_muted);
  return look;
}

void lr_headers(const PlotWindow& w, const Dataset& session, std::size_t sectors,
                const LrLook& look) {
  // One blank cell spans the lap, time and sector columns, so that each curve's name sits over its
  // three statistics. With 4 sectors it is 46 + 2 × 76 + 4 × 58 = 430 points wide, and each name
  // 228.
  lr_cell({}, kLrLapWidth + 2.0f * kLrTimeWidth + static_cast<float>(sectors) * kLrSectorWidth,
          look.small, look.text);
  for (const PlotCurve& c : w.curves) {
    lr_cell(channel_label(session, c.channel), 3.0f * kLrStatWidth, look.small, lr_colour(c.color));
  }
  lr_end_row();
  lr_cell("Lap", kLrLapWidth, look.strong, look.title);
  lr_cell(translate("début (s)", "start (s)"), kLrTimeWidth, look.strong, look.title);
  lr_cell(translate("durée (s)", "time (s)"), kLrTimeWidth, look.strong, look.title);
  for (std::size_t s = 0; s < sectors; ++s)
    lr_cell(sector_title(s), kLrSectorWidth, look.strong, look.title);
  for (std::size_t k = 0; k < w.curves.size(); ++k) {
    lr_cell("min", kLrStatWidth, look.small, look.weak);
    lr_cell("max", kLrStatWidth, look.small, look.weak);
    lr_cell(translate("moy", "avg"), kLrStatWidth, look.small, look.weak);
  }
  lr_end_row();
}

// Holds references and a span, not copies: the rows, the statistics and the window's sector list
// must outlive it, so it is built anew for each draw.
struct LrTable {
  const LapReportRows& rows;
  std::span<const std::vector<double>> sectors;  // per row lap
  std::size_t columns = 0;
  std::optional<std::size_t> best_lap;
  // Needs an entry for each of the `columns`; lr_row_cells indexes it unchecked.
  std::vector<std::optional<std::size_t>> best_sector;
  const LapStatsTable& stats;
};

void lr_row_cells(const PlotWindow& w, const LrTable& t, std::size_t row, const LrLook& look) {
  const Lap& lap = t.rows.laps[row];
  lr_cell(lap_number_text(lap, t.rows.whole_file), kLrLapWidth, look.body, look.text);
  lr_cell(lap_seconds_text(lap.start), kLrTimeWidth, look.body, look.text);
  // An empty optional equals no row, so without a best lap nothing is highlighted.
  lr_cell(lap_seconds_text(lap.end - lap.start), kLrTimeWidth, look.body,
          t.best_lap == row ? look.highlight : look.text);
  // A row beyond the sector list gets an empty span, and its sector cells are still placed so that
  // the statistics stay in their columns.
  const std::span<const double> durations =
      row < t.sectors.size() ? std::span<const double>(t.sectors[row]) : std::span<const double>();
  for (std::size_t s = 0; s < t.columns; ++s) {
    lr_cell(sector_cell_text(durations, s), kLrSectorWidth, look.body,
            t.best_sector[s] == row ? look.highlight : look.text);
  }
  const std::size_t curves = std::min(w.curves.size(), t.stats.size());
  for (std::size_t k = 0; k < curves; ++k) {
    const ImU32 colour = lr_colour(scaled_curve_colour(w.curves[k].color, 0.85));
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Indexed by curve, then by lap. A lap without an entry becomes NaN with a count of 0, which
    // keeps its three cells in place.
    const LapCurveStats s =
        row < t.stats[k].size() ? t.stats[k][row] : LapCurveStats{kNaN, kNaN, kNaN, 0};
    lr_cell(lap_stat_text(s.min), kLrStatWidth, look.body, colour);
    lr_cell(lap_stat_text(s.max), kLrStatWidth, look.body, colour);
    lr_cell(lap_stat_text(s.mean), kLrStatWidth, look.body, colour);
  }
}

struct LrRowInput {
  bool clicked = false;
  bool context = false;
};

// The whole row as one clickable item over its cells, with the hover fill on top of them.
LrRowInput lr_row_item(std::uint64_t window_id, std::size_t row, ImVec2 min, float width) {
  ImGuiWindow* win = ImGui::GetCurrentWindow();
  // The text, the window's id and the row together make the item id, so that row 3 of two report
  // windows differs. It is taken before the pops, and these come before any return, so the id
  // stack stays balanced.
  ImGui::PushID("lap_row");
  ImGui::PushID(static_cast<int>(window_id));
  const ImGuiID id = win->GetID(static_cast<int>(row));
  ImGui::PopID();
  ImGui::PopID();
  const ImRect bb(min, {min.x + width, min.y + fw::pt(kLrRowHeight)});
  LrRowInput input;
  // ItemAdd without ItemSize leaves the layout cursor alone, so the item shares the space of the
  // cells already placed. A clipped row reports no input.
  if (!ImGui::ItemAdd(bb, id)) return input;
  bool hovered = false, held = false;
  input.clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  if (hovered) {
    win->DrawList->AddRectFilled({bb.Min.x - fw::pt(2), bb.Min.y}, {bb.Max.x + fw::pt(2), bb.Max.y},
                                 kLrHoverFill, fw::pt(2));
  }
  // IsItemHovered asks about the last item added, so no other item may come between ItemAdd and
  // this line.
  input.context = ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
  return input;
}

}  // namespace

void lap_report(PlotWindow& w, const Dataset& session) {
  const LapReportRows rows = lap_report_rows(w.laps, session.time);
  bool open_menu = false;
  if (rows.laps.empty()) {
    lr_centred_weak(translate("Aucune donnée.", "No data."));
    // Also run without rows, so the menu is handled when there is no lap to click.
    lap_report_context_menu(w, open_menu, session);
    return;
  }
  const LapStatsTable stats = lap_stats_cache(w, session, rows.laps);
  // The whole-file row has no sectors, whatever the window holds.
  const std::span<const std::vector<double>> sectors =
      rows.whole_file ? std::span<const std::vector<double>>() : w.sector_durations;
  const std::size_t columns = sector_column_count(sectors);
  const LrTable table{
      rows, sectors, columns, best_lap_index(rows.laps), best_sector_per_column(sectors, columns),
      stats};

  // The whole-file case is tested first: it has no sectors either and would otherwise get the note
  // about split lines.
  if (rows.whole_file) {
    lr_note(translate("Aucun lap défini — Séance → Laps… (le rapport couvre tout le fichier).",
                      "No laps defined — Session → Laps… (the report covers the whole file)."),
            fw::current_palette().cursor);
  } else if (columns == 0) {
    lr_note(translate("Pas de secteurs — définissez des lignes de split (carte → circuit) pour "
                      "afficher les colonnes S1/S2/…",
                      "No sectors — define split lines (map → circuit) to show the S1/S2/… "
                      "columns."),
            fw::current_palette().text_muted);
  }

  const LrLook look = lr_look();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0.0f, 0.0f});
  lr_headers(w, session, columns, look);
  // Popped before the separator, which keeps the normal spacing.
  ImGui::PopStyleVar();
  ImGui::Separator();

  // The same sum as the cells of a row: 4 sectors and 2 curves give 430 + 2 × 228 = 886 points. It
  // sets how far the click area and hover fill reach.
  const float row_width =
      fw::pt(kLrLapWidth + 2.0f * kLrTimeWidth + static_cast<float>(columns) * kLrSectorWidth +
             static_cast<float>(std::min(w.curves.size(), stats.size())) * 3.0f * kLrStatWidth);
  std::optional<XRange> clicked;
  // At most 47 characters are written, which leaves room for the closing zero.
  char child_id[48];
  *fmt::format_to_n(child_id, sizeof child_id - 1, "lap_rep{}", w.id).out = '\0';
  if (ImGui::BeginChild(child_id, {0.0f, 0.0f}, false, ImGuiWindowFlags_HorizontalScrollbar)) {
    // With no spacing, rows lie exactly kLrRowHeight apart, the height the clipper uses to work
    // out which rows are visible.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0.0f, 0.0f});
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(rows.laps.size()), fw::pt(kLrRowHeight));
    while (clipper.Step()) {
      for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
        const auto row = static_cast<std::size_t>(r);
        // Read before the cells are drawn, since they move the cursor to the right.
        const ImVec2 row_min = ImGui::GetCursorScreenPos();
        lr_row_cells(w, table, row, look);
        const LrRowInput input = lr_row_item(w.id, row, row_min, row_width);
        if (input.clicked) clicked = XRange{rows.laps[row].start, rows.laps[row].end};
        // Accumulated with |=, so that a later row does not clear an earlier row's request.
        open_menu |= input.context;
        lr_end_row();
      }
    }
    ImGui::PopStyleVar();
  }
  // ImGui requires EndChild even when BeginChild returned false.
  ImGui::EndChild();
  // Assigned only after a click, so a range already pending is otherwise kept.
  if (clicked) w.pending_time_range = clicked;
  lap_report_context_menu(w, open_menu, session);
}

}  // namespace vexo
