// The numeric table's grid, cursor row, nearest samples, rate groups and clipboard text; the
// sampling and the copied text are checked against an independent numpy computation.

#include "plot_model/tables/table_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/series_testing.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/plot_testing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::ramp;
using testing::session_of;

constexpr double kTmNaN = std::numeric_limits<double>::quiet_NaN();
const std::string kTmDir = VEXO_FIXTURES_DIR "/table_numpy/";

std::string tm_read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<double> tm_times(std::size_t n, double dt, double t0 = 0.0) {
  std::vector<double> t(n);
  for (std::size_t i = 0; i < n; ++i) t[i] = t0 + static_cast<double>(i) * dt;
  return t;
}

TEST(TableGrid, SpanRateDecimalsAndRows) {
  struct Case {
    std::vector<double> time;
    double hz;
    double first, rate;
    int decimals;
    std::size_t rows;
  };
  const std::vector<Case> cases = {
      {tm_times(1001, 0.01), 100.0, 0.0, 100.0, 2, 1001},  // 10 s at 100 Hz
      {tm_times(1001, 0.01), 1.0, 0.0, 1.0, 2, 11},
      {tm_times(1001, 0.01, 3.0), 1000.0, 3.0, 1000.0, 3, 10001},
      {tm_times(1001, 0.01), 3000.0, 0.0, 3000.0, 4, 30001},
      {tm_times(1001, 0.01), 0.0, 0.0, 0.01, 2, 1},  // used as 0.01 Hz
      {tm_times(1001, 0.01), 50000.0, 0.0, 10000.0, 4, 100001},
      {tm_times(1001, 0.01), kTmNaN, 0.0, 1.0, 2, 11},  // a damaged layout value: 1 Hz
      {{5.0}, 4.0, 0.0, 4.0, 2, 5},                     // one sample: [0, 1], rate + 1 rows
      {{}, 2.0, 0.0, 2.0, 2, 3},
      {{7.0, 7.0, 3.0}, 1.0, 0.0, 1.0, 2, 2},  // not forward: [0, 1]
      {tm_times(2, 1e6), 10000.0, 0.0, 10000.0, 4, kTableMaxRows},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    const TableGrid g = table_grid(c.time, c.hz);
    EXPECT_EQ(g.first, c.first) << k;
    EXPECT_EQ(g.rate, c.rate) << k;
    EXPECT_DOUBLE_EQ(g.step, 1.0 / c.rate) << k;
    EXPECT_EQ(g.time_decimals, c.decimals) << k;
    EXPECT_EQ(g.rows, c.rows) << k;
  }
  // The decimals run from 2 to 6 whatever the rate.
  for (double hz : {0.01, 0.3, 7.0, 99.0, 101.0, 999.0, 1001.0, 9999.0, 1e4})
    EXPECT_GE(table_grid(tm_times(3, 1.0), hz).time_decimals, 2) << hz;
  EXPECT_EQ(table_grid(tm_times(3, 1.0), 20.0).time_decimals, 2);
  EXPECT_EQ(table_grid(tm_times(3, 1.0), 200.0).time_decimals, 3);
}

TEST(TableGrid, CursorRowClickedRowAndFollowScroll) {
  const TableGrid g = table_grid(tm_times(1001, 0.01, 2.0), 100.0);  // 2 … 12 s, 1001 rows
  EXPECT_EQ(table_cursor_row(g, -50.0), 0u);
  EXPECT_EQ(table_cursor_row(g, 2.0), 0u);
  EXPECT_EQ(table_cursor_row(g, 2.004), 0u);
  EXPECT_EQ(table_cursor_row(g, 2.0051), 1u);
  EXPECT_EQ(table_cursor_row(g, 7.0), 500u);
  EXPECT_EQ(table_cursor_row(g, 12.0), 1000u);
  EXPECT_EQ(table_cursor_row(g, 1e300), 1000u);
  EXPECT_EQ(table_cursor_row(g, kTmNaN), 0u);
  EXPECT_EQ(table_cursor_row(table_grid({}, 1.0), 0.5), 1u);  // halves away from zero

  // The tenth visible row of a table scrolled to row 100 is row 109.
  const double pitch = 22.0;
  EXPECT_EQ(table_row_at(9.0 * pitch + 3.0, 100.0 * pitch, pitch, g.rows), 109u);
  EXPECT_DOUBLE_EQ(table_row_time(g, 109), 2.0 + 109 * 0.01);
  EXPECT_EQ(table_row_at(-5.0, 0.0, pitch, g.rows), 0u);
  EXPECT_EQ(table_row_at(1e9, 0.0, pitch, g.rows), 1000u);

  // The cursor row comes to 40 % of the visible height; near the start the top stays.
  EXPECT_DOUBLE_EQ(table_follow_scroll(500, pitch, 400.0), 500.0 * pitch - 160.0);
  EXPECT_EQ(table_follow_scroll(3, pitch, 400.0), 0.0);
}

TEST(TableValues, NearestSampleEarlierOnTieAndTheEnds) {
  const std::vector<double> t = {0.0, 1.0, 2.0, 4.0};
  struct Case {
    double at;
    std::size_t index;
  };
  for (const Case c : {Case{-3.0, 0}, Case{0.0, 0}, Case{0.5, 0}, Case{0.51, 1}, Case{1.5, 1},
                       Case{3.0, 2}, Case{3.01, 3}, Case{4.0, 3}, Case{99.0, 3}})
    EXPECT_EQ(nearest_sample_index(t, c.at), c.index) << c.at;

  Dataset ds = session_of(5, 1.0, {{"a", {10, 11, 12, 13, 14}}, {"own", {1, 2, 3}}});
  ds.channels[1].time = Samples{0.0, 2.0, 4.0, 6.0};  // longer than the values
  PlotCurve a = new_plot_curve(0, {}, ds);
  a.shift_x = 1.0;  // a row at t reads the sample at t - 1
  const TableColumn ca = table_column(a, ds);
  EXPECT_EQ(table_value_at(ca, 3.0), 12.0);
  EXPECT_EQ(table_value_at(ca, 0.0), 10.0);
  const TableColumn own = table_column(new_plot_curve(1, {}, ds), ds);
  EXPECT_EQ(table_value_at(own, 2.9), 2.0);
  EXPECT_TRUE(std::isnan(table_value_at(own, 6.0)));  // past the values

  // Displayed values win over the raw ones.
  ds.channels[0].cal = ChannelCal{2.0, 0.0, " km/h "};
  PlotCurve cal = new_plot_curve(0, {}, ds);
  EXPECT_EQ(table_value_at(table_column(cal, ds), 1.0), 22.0);
  EXPECT_EQ(table_column_name(cal, ds), "a [km/h]");

  // A channel that left: the session's time base and the values the curve still holds.
  PlotCurve gone = cal;
  gone.channel = 9;
  EXPECT_EQ(table_value_at(table_column(gone, ds), 4.0), 28.0);
  EXPECT_EQ(table_column_name(gone, ds), "");
  refresh_curve_cache(gone, ds);
  EXPECT_TRUE(std::isnan(table_value_at(table_column(gone, ds), 4.0)));

  // An empty time base reads NaN everywhere.
  Dataset empty = session_of(0, 1.0, {{"e", {}}});
  EXPECT_TRUE(std::isnan(table_value_at(table_column(new_plot_curve(0, {}, empty), empty), 0.0)));

  EXPECT_EQ(table_cell_text(-1.25), "-1.250");
  EXPECT_EQ(table_cell_text(-0.0), "0.000");
  {
    // The screen localises, the copy never does.
    ScopedLang lang(Lang::Fr);
    EXPECT_EQ(localize_numbers(table_cell_text(-1.25)), "\u22121,250");
    EXPECT_EQ(table_clipboard_text({}, ds, table_grid({}, 1.0)), "t (s)\n0.000\n1.000\n");
  }
  EXPECT_EQ(table_cell_text(kTmNaN), "NaN");
  EXPECT_EQ(table_time_text(1.5, 4), "1.5000");
}

TEST(TableValues, SamplingAndCopyMatchNumpy) {
  std::ifstream list(kTmDir + "table_cases.txt");
  ASSERT_TRUE(list) << "fixtures missing in " << kTmDir;
  int cases = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string name;
    double rate = 0.0, shift = 0.0;
    fields >> name >> rate >> shift;
    Dataset ds;
    ds.time = to_samples(testing::read_f64(kTmDir + name + "_session.f64"));
    Channel ch;
    ch.name = "ch";
    ch.values = to_samples(testing::read_f64(kTmDir + name + "_values.f64"));
    ch.time = to_samples(testing::read_f64(kTmDir + name + "_times.f64"));
    ds.channels.push_back(std::move(ch));
    PlotCurve curve = new_plot_curve(0, {}, ds);
    curve.shift_x = shift;
    const TableGrid grid = table_grid(ds.time, rate);
    const std::vector<PlotCurve> curves = {curve};
    EXPECT_EQ(table_clipboard_text(curves, ds, grid), tm_read_text(kTmDir + name + "_copy.txt"))
        << name;
    ++cases;
  }
  EXPECT_EQ(cases, 4);
}

Dataset tm_rate_session(std::vector<std::pair<std::string, double>> rates) {
  Dataset ds = session_of(200, 0.01, {});
  for (auto& [name, hz] : rates) {
    Channel ch;
    ch.name = name;
    ch.values = to_samples(ramp(200));
    if (hz > 0.0) {
      ch.time = to_samples(tm_times(200, 1.0 / hz));
    } else {
      ch.time = Samples(200, 1.0);  // no positive step: no rate
    }
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

std::vector<PlotCurve> tm_curves(const Dataset& ds, std::vector<std::size_t> channels) {
  std::vector<PlotCurve> out;
  for (std::size_t c : channels) out.push_back(new_plot_curve(c, {}, ds));
  return out;
}

TEST(TableRateGroups, WithinOnePercentJoinAndHighestFirst) {
  const Dataset ds =
      tm_rate_session({{"A", 100.0}, {"B", 100.5}, {"C", 102.0}, {"D", 0.0}, {"E", 0.5}});
  // A and B within 1 %: one group at A's rate.
  auto groups = table_rate_groups(tm_curves(ds, {0, 1}), ds);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_NEAR(groups[0].rate, 100.0, 1e-6);
  EXPECT_EQ(groups[0].names, "A, B");
  EXPECT_EQ(table_rate_text(groups[0].rate) + "  ·  " + table_group_names(groups[0].names),
            "100 Hz  ·  A, B");

  // 100 and 102 Hz: two groups, the faster first; a rate that cannot be told and a channel
  // that left are not offered.
  std::vector<PlotCurve> curves = tm_curves(ds, {4, 0, 2, 3});
  curves.push_back(new_plot_curve(0, {}, ds));
  curves.back().channel = 40;
  groups = table_rate_groups(curves, ds);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].names, "C");
  EXPECT_EQ(groups[1].names, "A");
  EXPECT_EQ(groups[2].names, "E");
  EXPECT_EQ(table_rate_text(groups[2].rate), "0.50 Hz");
  EXPECT_TRUE(table_rate_groups(tm_curves(ds, {3}), ds).empty());

  EXPECT_TRUE(table_rate_selected(100.4, 100.0));
  EXPECT_FALSE(table_rate_selected(100.6, 100.0));

  // Names past 42 characters keep 41 and an ellipsis; accents count as one character.
  const std::string fifty = "éàbcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLM";
  ASSERT_EQ(fifty.size(), 52u);
  EXPECT_EQ(table_group_names(fifty), fifty.substr(0, 43) + "…");
  const std::string forty_two(42, 'x');
  EXPECT_EQ(table_group_names(forty_two), forty_two);
}

TEST(TableClipboard, HeaderCapAndNumberForm) {
  // 100 Hz over 1000 s: 100,000 rows; four curves share the 200,000 cells.
  Dataset ds = session_of(100000, 0.01,
                          {{"a", std::vector<double>(100000, -1.25)},
                           {"b", ramp(100000)},
                           {"c", ramp(100000)},
                           {"d", ramp(100000)}});
  ds.channels[1].cal = ChannelCal{1.0, 0.0, "bar"};
  std::vector<PlotCurve> curves = tm_curves(ds, {0, 1, 2, 3});
  curves[3].channel = 12;  // left the session: empty name, NaN values
  refresh_curve_cache(curves[3], ds);
  const TableGrid grid = table_grid(ds.time, 100.0);
  ASSERT_EQ(grid.rows, 100000u);
  const std::string text = table_clipboard_text(curves, ds, grid);
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1)
    lines.push_back(text.substr(from, lf - from));
  EXPECT_EQ(from, text.size());  // the last line ends with LF too
  ASSERT_EQ(lines.size(), 50001u);
  EXPECT_EQ(lines[0], "t (s)\ta\tb [bar]\tc\t");
  // Time with 3 decimals in the copy (2 on screen), values with 6, an ASCII minus.
  EXPECT_EQ(lines[1], "0.000\t-1.250000\t0.000000\t0.000000\tNaN");
  EXPECT_EQ(lines[2], "0.010\t-1.250000\t1.000000\t1.000000\tNaN");
  EXPECT_EQ(lines.back(), "499.990\t-1.250000\t49999.000000\t49999.000000\tNaN");
  EXPECT_EQ(text.find('\r'), std::string::npos);

  // Without curves the header stands alone over every row's time.
  const std::string bare = table_clipboard_text({}, ds, table_grid(tm_times(3, 1.0), 1.0));
  EXPECT_EQ(bare, "t (s)\n0.000\n1.000\n2.000\n");
}

}  // namespace
}  // namespace vexo
