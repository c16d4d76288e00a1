#pragma once
// The numeric table: the curves sampled on a regular time grid, one row per instant, the
// row nearest the cursor highlighted and kept in view; a click on a row moves the cursor.
//
// Frame flow (table_plot):
//   no curve            table_empty_hint, nothing else
//   header              table_header_row, a separator
//   follow the cursor   when its row changed, scroll it to 40 % of the height
//   rows                a clipped scroll area: table_visible_rows → table_row per row
//   clicks              primary: the cursor snaps to the row; secondary: table_settings_menu

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "VexoFramework/color.h"
#include "VexoFramework/fonts.h"
#include "VexoFramework/palette.h"
#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/tables/table_model.h"

namespace vexo {

// Cell sizes, in points; the time column widens to hold the grid's longest time.
inline constexpr float kTableRowHeight = 18.0f;
inline constexpr float kTableTimeWidth = 70.0f;
inline constexpr float kTableColumnWidth = 92.0f;
inline constexpr float kTableTimeGap = 8.0f;  // after the longest time
inline constexpr fw::FontId kTableRowFont{12.0f, fw::Family::Monospace};

// The view reads the cursor from the context; a row clicked gives the time it moves to.
std::optional<double> table_plot(PlotWindow& window, const FrameContext& ctx,
                                 const Dataset& session);

void table_empty_hint();

// The time column's width in pixels: kTableTimeWidth, or more when the grid's first or last
// time, as the rows write it in `font`, needs more.
float table_time_width(const TableGrid& grid, fw::FontId font);

void table_header_row(const fw::Palette& pal, float row_height, float time_width,
                      std::span<const PlotCurve> curves, float column_width,
                      const Dataset& session);

// What every row of one frame shares.
struct TableRowsFrame {
  const TableGrid& grid;
  std::size_t cursor_row = 0;
  std::span<const PlotCurve> curves;
  std::span<const TableColumn> columns;
  fw::Color text;    // palette colour 40
  fw::Color cursor;  // palette colour 42
  float row_height = kTableRowHeight;
  float column_width = kTableColumnWidth;
  fw::FontId font = kTableRowFont;
  float time_width = kTableTimeWidth;  // pixels, from table_time_width
};

void table_visible_rows(std::size_t first_row, std::size_t end_row, const TableRowsFrame& frame);

void table_row(bool is_cursor_row, double row_time, const TableRowsFrame& frame);

// The right-click menu. Returns nothing; a calibration edit lands in `calibration_edit`, a
// removal is carried out on the window's curves after the curve list.
void table_settings_menu(PlotWindow& window, const Dataset& session, const TableGrid& grid,
                         std::optional<CalibrationRequest>& calibration_edit);

void table_curve_menu(std::vector<PlotCurve>& curves, std::size_t index, const Dataset& session,
                      std::optional<CalibrationRequest>& calibration_edit,
                      std::optional<std::size_t>& removal);

}  // namespace vexo
