/*
 * Draws a table of laps with start, duration, sector times and the minimum, maximum and mean of
 * the window's curves. lap_report gathers the frame's values into one LrTable, draws the headers
 * above a scrolling child, then makes the rows that the list clipper asks for. A row is built in
 * two steps that must keep their order: its cells take up the space, then a button is laid over
 * the same rectangle to read the mouse. Clicks are collected inside the child and acted on after
 * it closes, as a pending time range or as the settings popup.
 */
#include "plot_view/reports/lap_report_view.h"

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
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/reports/lap_report_model.h"
#include "plot_model/reports/lap_stats.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/reports/report_cells.h"
#include "plot_view/reports/report_menus.h"

namespace vexo {
namespace {

// Points.
constexpr float kLrLapWidth = 46.0f;
constexpr float kLrTimeWidth = 76.0f;
constexpr float kLrSectorWidth = 58.0f;
constexpr float kLrStatWidth = 76.0f;
// The alpha of 14 out of 255 keeps the texts readable, as this fill is painted over them.
constexpr ImU32 kLrHoverFill = IM_COL32(8, 9, 10, 14);

// Wraps at the right edge of the content area, which is what a wrap position of 0 means to ImGui.
// The text goes in as a pointer pair because a string_view need not end in a null character.
void lr_note(std::string_view text, fw::Color colour) {
  ImGui::PushFont(fw::font(fw::context().text_styles.small));
  ImGui::PushStyleColor(ImGuiCol_Text, fw::widget_color(colour));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

// The texts of one row and its cells, which point into them.
class LrRow {
 public:
  // A text and its spec share the same index in the two vectors, so they have to be pushed
  // together.
  void add(std::string text, float width, fw::Color colour, bool strong = false) {
    texts_.push_back(std::move(text));
    specs_.push_back({width, colour, strong});
  }
  void draw(const ReportRowFonts& fonts, float scroll_x = 0.0f) {
    // The cells are made here and not in add(), since a later push_back could reallocate texts_
    // and leave earlier views dangling.
    cells_.clear();
    for (std::size_t i = 0; i < texts_.size(); ++i)
      cells_.push_back({texts_[i], specs_[i].width, specs_[i].colour, specs_[i].strong});
    report_cell_row(cells_, fonts, scroll_x);
  }

 private:
  struct Spec {
    float width;
    fw::Color colour;
    bool strong;
  };
  std::vector<std::string> texts_;
  std::vector<Spec> specs_;
  std::vector<ReportCell> cells_;
};

// The channel names over their statistics, then the column titles, moved with the rows'
// sideways scroll.
void lr_headers(const fw::Palette& p, const PlotWindow& w, const Dataset& session,
                std::size_t sectors, float scroll_x) {
  const fw::FontId small = fw::context().text_styles.small;
  const ReportRowFonts fonts{small, fw::semibold_font(small.size)};
  LrRow names;
  // One blank cell over the lap, start, time and sector columns: with three sectors 46 + 2 * 76 +
  // 3 * 58 = 372 points. Each curve name after it spans its three statistics, 3 * 76 = 228 points.
  names.add({}, kLrLapWidth + 2.0f * kLrTimeWidth + static_cast<float>(sectors) * kLrSectorWidth,
            p.text);
  for (const PlotCurve& c : w.curves)
    names.add(curve_label(session, c), 3.0f * kLrStatWidth, report_colour(c.color));
  names.draw(fonts, scroll_x);
  LrRow titles;
  titles.add("Lap", kLrLapWidth, p.text, true);
  titles.add(translate("début (s)", "start (s)"), kLrTimeWidth, p.text, true);
  titles.add(translate("durée (s)", "time (s)"), kLrTimeWidth, p.text, true);
  for (std::size_t s = 0; s < sectors; ++s)
    titles.add(sector_title(s), kLrSectorWidth, p.text, true);
  // The order min, max, mean has to match the order in which lr_row_cells adds the values.
  for (std::size_t k = 0; k < w.curves.size(); ++k) {
    titles.add("min", kLrStatWidth, p.text_muted);
    titles.add("max", kLrStatWidth, p.text_muted);
    titles.add(translate("moy", "avg"), kLrStatWidth, p.text_muted);
  }
  titles.draw(fonts, scroll_x);
}

// What the rows need, worked out once per frame. It refers to lap_report's own locals and must not
// outlive them; best_sector needs an entry for each of the `columns` columns, as the rows index it
// unchecked.
struct LrTable {
  const LapReportRows& rows;
  std::span<const std::vector<double>> sectors;  // per row lap
  std::size_t columns = 0;
  std::optional<std::size_t> best_lap;
  std::vector<std::optional<std::size_t>> best_sector;
  const LapStatsTable& stats;
  std::size_t lap_count = 0;  // the session's, for the lap labels
};

void lr_row_cells(const fw::Palette& p, const PlotWindow& w, const LrTable& t, std::size_t row) {
  const Lap& lap = t.rows.laps[row];
  LrRow cells;
  cells.add(lap_number_text(lap, t.lap_count, t.rows.whole_file), kLrLapWidth, p.plot_text);
  cells.add(lap_seconds_text(lap.start), kLrTimeWidth, p.plot_text);
  // An empty optional equals no row number, so without a best lap nothing is highlighted; the
  // sector cells below work the same way.
  cells.add(lap_seconds_text(lap.end - lap.start), kLrTimeWidth,
            t.best_lap == row ? p.cursor : p.plot_text);
  // A lap without a sector list gets an empty span and still adds its sector cells, so the
  // statistics stay under their headings.
  const std::span<const double> durations =
      row < t.sectors.size() ? std::span<const double>(t.sectors[row]) : std::span<const double>();
  for (std::size_t s = 0; s < t.columns; ++s) {
    cells.add(sector_cell_text(durations, s), kLrSectorWidth,
              t.best_sector[s] == row ? p.cursor : p.plot_text);
  }
  // Stops at the shorter of the two lists, as lap_report does for the row width; the clickable
  // area therefore ends with the cells.
  const std::size_t curves = std::min(w.curves.size(), t.stats.size());
  for (std::size_t k = 0; k < curves; ++k) {
    const fw::Color colour = report_colour(scaled_curve_colour(w.curves[k].color, 0.85));
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // A lap missing from a curve's statistics still takes three cells, made from NaN, so the next
    // curve does not slide left.
    const LapCurveStats s =
        row < t.stats[k].size() ? t.stats[k][row] : LapCurveStats{kNaN, kNaN, kNaN, 0};
    cells.add(lap_stat_text(s.min), kLrStatWidth, colour);
    cells.add(lap_stat_text(s.max), kLrStatWidth, colour);
    cells.add(lap_stat_text(s.mean), kLrStatWidth, colour);
  }
  cells.draw(report_body_fonts());
}

struct LrRowInput {
  bool clicked = false;
  bool context = false;
};

// The whole row as one clickable item over its cells, with the hover fill on top of them.
LrRowInput lr_row_item(std::uint64_t window_id, std::size_t row, ImVec2 min, float width) {
  // The id is hashed from "lap_row", the window id and the row. Only the value is needed, so both
  // pushes are undone at once.
  ImGuiWindow* win = ImGui::GetCurrentWindow();
  ImGui::PushID("lap_row");
  ImGui::PushID(static_cast<int>(window_id));
  const ImGuiID id = win->GetID(static_cast<int>(row));
  ImGui::PopID();
  ImGui::PopID();
  // Covers the space the cells have already taken. There is no ItemSize call here: a second one
  // would advance the cursor again and double the row's height.
  const ImRect bb(min, {min.x + width, min.y + fw::pt(kReportRowHeight)});
  LrRowInput input;
  if (!ImGui::ItemAdd(bb, id)) return input;
  bool hovered = false, held = false;
  // ButtonBehavior answers to the left button by default, which is why the right button is read
  // separately below.
  input.clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  if (hovered) {
    win->DrawList->AddRectFilled({bb.Min.x - fw::pt(2), bb.Min.y}, {bb.Max.x + fw::pt(2), bb.Max.y},
                                 kLrHoverFill, fw::pt(2));
  }
  input.context = ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
  return input;
}

}  // namespace

void lap_report(PlotWindow& w, const FrameContext& ctx, const Dataset& session) {
  const LapReportRows rows = lap_report_rows(ctx.laps, session.time);
  bool open_menu = false;
  if (rows.laps.empty()) {
    report_centred_weak_text(translate("Aucune donnée.", "No data."));
    // Still called without laps, so that a settings popup which is already open goes on being
    // drawn.
    lap_report_context_menu(w, open_menu, session);
    return;
  }
  const LapStatsTable stats = lap_stats_cache(w, session, rows.laps);
  // The whole-file row has no sectors, whatever the window holds.
  const std::span<const std::vector<double>> sectors =
      rows.whole_file ? std::span<const std::vector<double>>() : ctx.sector_durations;
  const std::size_t columns = sector_column_count(sectors);
  const std::size_t lap_count = session_lap_count(ctx);
  const LrTable table{rows,
                      sectors,
                      columns,
                      best_lap_index(rows.laps, lap_count, ctx.min_lap_s),
                      best_sector_per_column(sectors, columns, rows.laps, lap_count, ctx.min_lap_s),
                      stats,
                      lap_count};

  // The whole-file case is tested first: it has no sectors either, and just one of the two notes
  // is shown.
  if (rows.whole_file) {
    lr_note(translate("Aucun lap défini — Séance → Laps… (le rapport couvre tout le fichier).",
                      "No laps defined — Session → Laps… (the report covers the whole file)."),
            frame_palette(ctx).cursor);
  } else if (columns == 0) {
    lr_note(translate("Pas de secteurs — définissez des lignes de split (carte → circuit) pour "
                      "afficher les colonnes S1/S2/…",
                      "No sectors — define split lines (map → circuit) to show the S1/S2/… "
                      "columns."),
            frame_palette(ctx).text_muted);
  }

  // format_to_n writes no terminator, so one byte is kept back for it. "lap_rep" and a 64-bit id
  // of up to 20 digits make 27 characters at most, well within the 48.
  char child_id[48];
  *fmt::format_to_n(child_id, sizeof child_id - 1, "lap_rep{}", w.id).out = '\0';
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0.0f, 0.0f});
  lr_headers(frame_palette(ctx), w, session, columns, report_child_scroll_x(child_id));
  ImGui::PopStyleVar();
  ImGui::Separator();

  // Must add up to the widths laid out by lr_row_cells, since it sets the clickable area: three
  // sectors and two curves give 372 + 2 * 228 = 828 points.
  const float row_width =
      fw::pt(kLrLapWidth + 2.0f * kLrTimeWidth + static_cast<float>(columns) * kLrSectorWidth +
             static_cast<float>(std::min(w.curves.size(), stats.size())) * 3.0f * kLrStatWidth);
  std::optional<XRange> clicked;
  if (ImGui::BeginChild(child_id, {0.0f, 0.0f}, false, ImGuiWindowFlags_HorizontalScrollbar)) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0.0f, 0.0f});
    ImGuiListClipper clipper;
    // The clipper places rows by this fixed height, so each row must advance by exactly that much,
    // hence the zero spacing above. In a pane 360 points high, about 20 rows are made however many
    // laps there are.
    clipper.Begin(static_cast<int>(rows.laps.size()), fw::pt(kReportRowHeight));
    while (clipper.Step()) {
      for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
        const auto row = static_cast<std::size_t>(r);
        // Read before the cells are drawn, because drawing them moves the cursor on to the next
        // row.
        const ImVec2 row_min = ImGui::GetCursorScreenPos();
        lr_row_cells(frame_palette(ctx), w, table, row);
        const LrRowInput input = lr_row_item(w.id, row, row_min, row_width);
        if (input.clicked) clicked = XRange{rows.laps[row].start, rows.laps[row].end};
        open_menu |= input.context;
      }
    }
    ImGui::PopStyleVar();
  }
  ImGui::EndChild();
  // Assigned only after a click, so a range already pending is not wiped.
  if (clicked) w.pending_time_range = clicked;
  // Called outside the child, as on the path without laps: ImGui derives a popup's id from the
  // current window, so both paths reach the same popup.
  lap_report_context_menu(w, open_menu, session);
}

}  // namespace vexo
