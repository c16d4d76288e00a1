/*
 * Lays a regular grid of rows over the session's time base and reads curves at the instants of
 * those rows. table_grid fixes the start, rate, step and row count; table_row_time then turns a
 * row into an instant, and table_value_at finds the sample of a column nearest to it. A column
 * from table_column only views lists owned by the session or the curve, so it must not outlive
 * them. The clipboard text runs this whole path for many rows at once.
 */
#include "plot_model/tables/table_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/saturate.h"
#include "base/unicode.h"
#include "plot_model/common/curve_display.h"

namespace vexo {
namespace {

// A number as the copy writes it: the point and the ASCII minus whatever the language.
void append_number(std::string& out, double v, int decimals) {
  if (std::isnan(v)) {
    out += "NaN";
  } else if (std::isinf(v)) {
    out += v > 0.0 ? "inf" : "-inf";
  } else {
    // + 0.0: a negative zero is written as 0, not -0.
    fmt::format_to(std::back_inserter(out), "{:.{}f}", v + 0.0, decimals);
  }
}

// A row index from a row position that may be negative, NaN or past the rows.
std::size_t clamp_row(double position, std::size_t rows) {
  // Written as a negated comparison so that NaN lands here too. The check for no rows keeps rows -
  // 1 below from wrapping around.
  if (!(position > 0.0) || rows == 0) return 0;
  return std::min(saturating_cast<std::size_t>(position), rows - 1);
}

}  // namespace

double table_rate(double table_hz) {
  // std::clamp would let a NaN through, because both of its comparisons are false, and the step
  // and row count would then be NaN too.
  if (std::isnan(table_hz)) return 1.0;
  return std::clamp(table_hz, kTableMinHz, kTableMaxHz);
}

TableGrid table_grid(std::span<const double> session_time, double table_hz) {
  TableGrid g;
  double first = 0.0, last = 1.0;
  // An empty base, a single sample or a NaN at either end fails this test and leaves the span at
  // [0, 1].
  if (!session_time.empty() && session_time.back() > session_time.front()) {
    first = session_time.front();
    last = session_time.back();
  }
  g.first = first;
  g.rate = table_rate(table_hz);
  g.step = 1.0 / g.rate;
  // The logarithm of a step such as 0.001 may land a hair below the whole number it stands
  // for; the tolerance keeps 1000 Hz at 3 decimals.
  const double decimals = -std::floor(std::log10(g.step) + 1e-9);
  // 100 Hz has a step of 0.01, whose logarithm is -2: 2 decimals. 3 Hz works out at 1 and is
  // raised to 2; 10000 Hz gets 4.
  g.time_decimals = static_cast<int>(std::clamp(decimals, 2.0, 6.0));
  const double span_rows = std::floor((last - first) * g.rate);
  const std::size_t whole = saturating_cast<std::size_t>(span_rows);
  // The extra row is the one at the start: 10 s at 2 Hz gives 20 steps and 21 rows. Comparing
  // before adding keeps a saturated count from wrapping to 0.
  g.rows = whole >= kTableMaxRows ? kTableMaxRows : whole + 1;
  return g;
}

double table_row_time(const TableGrid& grid, std::size_t row) {
  // Multiplied out from the start instead of adding up steps, so rounding errors do not pile up
  // over many rows.
  return grid.first + static_cast<double>(row) * grid.step;
}

std::size_t table_cursor_row(const TableGrid& grid, double cursor) {
  return clamp_row(std::round((cursor - grid.first) * grid.rate), grid.rows);
}

std::size_t table_row_at(double y, double scroll, double pitch, std::size_t rows) {
  if (!(pitch > 0.0)) return 0;
  // With rows 20 high, y = 30 and scroll = 50 give 80 / 20, row 4.
  return clamp_row(std::floor((y + scroll) / pitch), rows);
}

double table_follow_scroll(std::size_t row, double pitch, double visible_height) {
  // Row 100 at pitch 20 in a height of 500 scrolls to 2000 - 200 = 1800. The end of the table is
  // not considered here.
  return std::max(0.0, static_cast<double>(row) * pitch - 0.4 * visible_height);
}

std::size_t nearest_sample_index(std::span<const double> times, double t) {
  const std::size_t p =
      static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), t) - times.begin());
  // Also taken for an empty list, where size() - 1 would wrap, so callers must rule that out
  // before using the index.
  if (p == 0) return 0;
  if (p == times.size()) return times.size() - 1;
  // Strictly nearer only: the earlier sample keeps a tie.
  return times[p] - t < t - times[p - 1] ? p : p - 1;
}

TableColumn table_column(const PlotCurve& curve, const Dataset& session) {
  TableColumn c;
  c.shift = curve.shift_x;
  if (curve.display_values) c.values = curve.display_values->values;
  // The index may point past the channels, so this test has to come before the lookup below.
  if (curve.channel >= session.channels.size()) {
    c.times = session.time;
    return c;
  }
  const Channel& ch = session.channels[curve.channel];
  c.times = effective_time(session, ch);
  if (!curve.display_values) c.values = ch.values;
  return c;
}

std::vector<TableColumn> table_columns(std::span<const PlotCurve> curves, const Dataset& session) {
  std::vector<TableColumn> out;
  out.reserve(curves.size());
  for (const PlotCurve& c : curves) out.push_back(table_column(c, session));
  return out;
}

double table_value_at(const TableColumn& column, double t) {
  if (column.times.empty()) return std::nan("");
  // The shift moves a curve along the time axis, so it is taken off again to get the sample's own
  // time: with a shift of 2, the row at 10 s reads the sample nearest 8 s.
  const std::size_t i = nearest_sample_index(column.times, t - column.shift);
  return i < column.values.size() ? column.values[i] : std::nan("");
}

std::string table_column_name(const PlotCurve& curve, const Dataset& session) {
  return curve_label(session, curve);
}

std::string table_time_text(double t, int decimals) {
  std::string out;
  append_number(out, t, decimals);
  return out;
}

std::string table_cell_text(double value) {
  std::string out;
  append_number(out, value, 3);
  return out;
}

std::vector<TableRateGroup> table_rate_groups(std::span<const PlotCurve> curves,
                                              const Dataset& session) {
  std::vector<TableRateGroup> groups;
  for (const PlotCurve& curve : curves) {
    if (curve.channel >= session.channels.size()) continue;
    const Channel& ch = session.channels[curve.channel];
    const double rate = channel_sample_rate(session, ch);
    // Drops NaN as well as zero and negative rates.
    if (!(rate > 0.0)) continue;
    const auto near = std::find_if(groups.begin(), groups.end(), [&](const TableRateGroup& g) {
      // Measured against the group's first rate, which never moves, so a group cannot creep
      // upwards: after 100 Hz, 100.9 joins, but 101.8 starts a group of its own.
      return std::fabs(g.rate - rate) <= 0.01 * std::max(g.rate, rate);
    });
    if (near == groups.end()) {
      groups.push_back({rate, ch.name});
    } else {
      near->names += ", ";
      near->names += ch.name;
    }
  }
  // Sorted only after grouping, because the curve order decides which rate stands for a group.
  std::stable_sort(
      groups.begin(), groups.end(),
      [](const TableRateGroup& a, const TableRateGroup& b) { return a.rate > b.rate; });
  return groups;
}

std::string table_rate_text(double rate) {
  return rate >= 1.0 ? fmt::format("{:.0f} Hz", rate) : fmt::format("{:.2f} Hz", rate);
}

std::string table_group_names(std::string_view names) {
  if (unicode::char_count(names) <= kTableGroupNameChars) return std::string(names);
  std::size_t pos = 0;
  // Steps over whole characters, so the cut never splits a UTF-8 sequence.
  for (std::size_t k = 0; k + 1 < kTableGroupNameChars && pos < names.size(); ++k)
    unicode::decode_utf8(names, pos);
  return std::string(names.substr(0, pos)) + "…";
}

bool table_rate_selected(double table_hz, double rate) {
  // Half a percent either way: 99.5 to 100.5 counts as 100 Hz.
  return std::fabs(table_hz - rate) <= 0.005 * rate;
}

std::string table_clipboard_text(std::span<const PlotCurve> curves, const Dataset& session,
                                 const TableGrid& grid) {
  const std::vector<TableColumn> columns = table_columns(curves, session);
  // The time column is not counted: 4 curves get at most 50,000 lines. The floor of 1 avoids
  // dividing by zero without curves.
  const std::size_t lines =
      std::min(grid.rows, kTableCopyCells / std::max<std::size_t>(columns.size(), 1));
  const int time_decimals = std::max(grid.time_decimals, 3);
  std::string out;
  // About a dozen bytes per number: one allocation for most tables.
  out.reserve((lines + 1) * (columns.size() + 1) * 14);
  out += "t (s)";
  for (const PlotCurve& c : curves) {
    out += '\t';
    out += table_column_name(c, session);
  }
  out += '\n';
  for (std::size_t i = 0; i < lines; ++i) {
    const double t = table_row_time(grid, i);
    append_number(out, t, time_decimals);
    // Columns were made in curve order, so the values line up with the header names.
    for (const TableColumn& column : columns) {
      out += '\t';
      append_number(out, table_value_at(column, t), 6);
    }
    out += '\n';
  }
  return out;
}

}  // namespace vexo
