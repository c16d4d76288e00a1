#pragma once
// The numeric table's arithmetic: the regular time grid over the loaded data, the row of the
// cursor, a curve's nearest sample at a row instant, the rate groups its menu offers and the
// tab-separated text it copies. Pure; nothing here is kept between frames.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_curve.h"

namespace vexo {

inline constexpr double kTableMinHz = 0.01;
inline constexpr double kTableMaxHz = 10000.0;
inline constexpr std::size_t kTableMaxRows = 2'000'000;
inline constexpr std::size_t kTableCopyCells = 200'000;
inline constexpr std::size_t kTableGroupNameChars = 42;  // longer names are cut

// The grid of one frame. Row i stands for the instant first + i × step.
struct TableGrid {
  double first = 0.0;
  double rate = 1.0;  // Hz, within kTableMinHz … kTableMaxHz
  double step = 1.0;  // s
  int time_decimals = 2;
  std::size_t rows = 1;
  bool operator==(const TableGrid&) const = default;
};

// The rate the table uses for a stored `table_hz`: clamped to 0.01 … 10000 Hz; a value that
// is not a number (a damaged layout) falls back to the 1 Hz of a new window.
double table_rate(double table_hz);

// The span is the session's time base when it runs forward, else [0, 1].
TableGrid table_grid(std::span<const double> session_time, double table_hz);

double table_row_time(const TableGrid& grid, std::size_t row);

// The nearest row to the cursor (halves away from zero), within the rows; NaN gives row 0.
std::size_t table_cursor_row(const TableGrid& grid, double cursor);

// The row under a point `y` pixels below the top of the rows' visible area when the rows are
// scrolled by `scroll`, within the rows.
std::size_t table_row_at(double y, double scroll, double pitch, std::size_t rows);

// The vertical scroll that brings a row to 40 % of the visible height, or to the top near
// the start.
double table_follow_scroll(std::size_t row, double pitch, double visible_height);

// The index of the sample nearest to t in an ascending, non-empty time base: the earlier of
// the two on a tie, the first before the start and the last past the end.
std::size_t nearest_sample_index(std::span<const double> times, double t);

// What one column reads: the time base and values of its curve (not paired: an index past
// the values reads NaN) and the curve's time shift.
struct TableColumn {
  std::span<const double> times;
  std::span<const double> values;
  double shift = 0.0;
};

// The channel's own time base, else the session's; the curve's displayed values, else the
// channel's raw values. A curve whose channel has left the session keeps the session's time
// base and its displayed values, if any.
TableColumn table_column(const PlotCurve& curve, const Dataset& session);
std::vector<TableColumn> table_columns(std::span<const PlotCurve> curves, const Dataset& session);

// The nearest sample at t − shift; NaN for an empty time base or an index past the values.
double table_value_at(const TableColumn& column, double t);

// The channel's name and unit ("Speed [km/h]"); empty for a channel that has left.
std::string table_column_name(const PlotCurve& curve, const Dataset& session);

// A row time and a cell value as the screen writes them, before localize_numbers.
std::string table_time_text(double t, int decimals);
std::string table_cell_text(double value);

// One frequency the menu offers: the first rate of a group of channels within 1 % of each
// other, and their names joined with ", ".
struct TableRateGroup {
  double rate = 0.0;
  std::string names;
  bool operator==(const TableRateGroup&) const = default;
};

// The groups of the curves' channel rates in curve order, then highest rate first. Channels
// that have left or whose rate cannot be told are left out.
std::vector<TableRateGroup> table_rate_groups(std::span<const PlotCurve> curves,
                                              const Dataset& session);

// "100 Hz", "0.50 Hz" (before localize_numbers).
std::string table_rate_text(double rate);
// The names, cut to 41 characters and "…" when longer than 42.
std::string table_group_names(std::string_view names);
bool table_rate_selected(double table_hz, double rate);

// The whole table as tab-separated lines ending with LF: a header "t (s)" and the column
// names, then at most 200,000 cells of data; numbers with a point and an ASCII minus, the time
// with at least 3 decimals, values with 6, NaN and inf / -inf as such.
std::string table_clipboard_text(std::span<const PlotCurve> curves, const Dataset& session,
                                 const TableGrid& grid);

}  // namespace vexo
