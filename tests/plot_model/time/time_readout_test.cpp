// What the time view reads off its curves: nearest samples and their ties, the readout
// statistics, snapping, and the readout and cursor texts.

#include "plot_model/time/time_readout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "i18n/i18n.h"
#include "plot_view/plot_testing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// Checks the path from a time to the text shown for it. The nearest sample gives a value, a
// statistic may replace it with a result over the visible window, and the text functions add the
// label, the unit and the difference from a reference. NaN stands for a missing value throughout:
// statistics skip it and texts show a dash.
constexpr double kReadoutNaN = std::numeric_limits<double>::quiet_NaN();

TEST(NearestSample, TiesGoToTheEarlierSample) {
  const std::vector<double> t{0, 1, 2, 3};
  struct Case {
    double u;
    std::size_t want;
  };
  for (const Case c : {Case{-5, 0}, Case{0.5, 0}, Case{0.51, 1}, Case{1.5, 1}, Case{2.49, 2},
                       Case{3, 3}, Case{9, 3}}) {
    EXPECT_EQ(nearest_sample(t, c.u), c.want) << c.u;
  }
  // Index 0 is returned even for an empty time base, so it is not proof that a sample exists;
  // value_nearest returns NaN there instead.
  EXPECT_EQ(nearest_sample({}, 1.0), 0u);
  EXPECT_TRUE(std::isnan(value_nearest({}, {}, 1.0)));
  // A time base longer than the values: the nearest sample has no value.
  EXPECT_TRUE(std::isnan(value_nearest(t, std::vector<double>{5, 6}, 3.0)));
  EXPECT_TRUE(std::isnan(value_nearest(t, std::vector<double>{5, 6, 7, 8}, kReadoutNaN)));
}

TEST(ReadoutValue, StatisticsOverTheWindow) {
  const std::vector<double> t{0, 1, 2, 3, 4};
  const std::vector<double> ramp{1, kReadoutNaN, 3, 4, 5};
  struct Case {
    ReadoutStat stat;
    double a, b, want;
  };
  // Both window ends are included and NaN samples are skipped. Min from 0.5 misses the 1 at time 0
  // and gives 3; the average divides 1 + 3 + 4 + 5 by the 4 finite values, not by 5.
  const Case cases[] = {
      {ReadoutStat::Current, 0, 4, 4},  // nearest to c = 3.2
      {ReadoutStat::Min, 0.5, 4, 3},
      {ReadoutStat::Max, 0, 3, 4},
      {ReadoutStat::Range, 0, 4, 4},
      {ReadoutStat::Delta, 0, 4, 4},  // last finite − first finite
      {ReadoutStat::Average, 0, 4, 13.0 / 4.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(readout_value(c.stat, t, ramp, c.a, c.b, 3.2), c.want)
        << static_cast<int>(c.stat);
  }
  const std::vector<double> flat{7, 7, 7, 7, 7};
  EXPECT_DOUBLE_EQ(readout_value(ReadoutStat::Range, t, flat, 0, 4, 0), 0.0);
  for (ReadoutStat s : {ReadoutStat::Min, ReadoutStat::Delta, ReadoutStat::Average})
    EXPECT_TRUE(std::isnan(readout_value(s, t, ramp, 1, 1, 0)));  // only a NaN in [1, 1]
}

TEST(SnapToSample, CurveWithMostSamplesTiesToTheLater) {
  Dataset ds = testing::session_of(5, 1.0, {{"a", {0, 1, 2, 3, 4}}});
  Channel fine{.name = "fine", .values = {0, 0, 0, 0, 0}, .time = Samples{0, 0.25, 0.5, 0.75, 1}};
  ds.channels.push_back(fine);
  std::vector<PlotCurve> curves{new_plot_curve(0, {}, ds), new_plot_curve(1, {}, ds)};
  // The cursor is taken back by the shift, 10.6 − 10 = 0.6, matched to the sample at 0.5, then
  // shifted forward again to 10.5.
  curves[1].shift_x = 10.0;
  // Same count: the later curve, with its shift.
  EXPECT_DOUBLE_EQ(snap_to_sample(curves, ds, 10.6), 10.5);
  curves[1].hidden = true;
  // With the fine curve hidden the session's whole seconds count, and the tie at 2.5 goes to the
  // earlier one. With no visible curve the time comes back unchanged.
  EXPECT_DOUBLE_EQ(snap_to_sample(curves, ds, 2.5), 2.0);
  curves[0].hidden = true;
  EXPECT_DOUBLE_EQ(snap_to_sample(curves, ds, 2.5), 2.5);
}

TEST(ReadoutTexts, LinesAndCursorLabel) {
  EXPECT_EQ(readout_line_text("speed [km/h]", ReadoutStat::Max, 12.5, std::nullopt, false),
            "speed [km/h] max = 12.500");
  // A missing value drops the difference although a reference is given.
  EXPECT_EQ(readout_line_text("rpm", ReadoutStat::Current, kReadoutNaN, 1.0, true), "▶ rpm = —");
  // The word for the statistic follows the current language, but digits keep a decimal point until
  // localize_numbers is applied as a separate last step.
  EXPECT_EQ(readout_line_text("rpm", ReadoutStat::Range, 3, 1.0, false),
            "rpm étendue = 3.000  Δ+2.000");
  EXPECT_EQ(cursor_label_text(12.5, 10.0, std::nullopt), "12.500 s  Δ+2.500 s");
  EXPECT_EQ(cursor_label_text(1, std::nullopt, 812.4), "812 m  1.000 s");
  ScopedLang lang(Lang::Fr);
  EXPECT_EQ(localize_numbers(cursor_label_text(12.5, 10.0, std::nullopt)), "12,500 s  Δ+2,500 s");
  EXPECT_EQ(localize_numbers(readout_line_text("x", ReadoutStat::Min, -1.5, std::nullopt, false)),
            "x min = −1,500");
}

TEST(ReadoutLines, EveryCurveListedHiddenOnesToo) {
  ScopedLang lang(Lang::En);  // ctest runs each case in its own process, in the default French
  const Dataset ds = testing::session_of(5, 1.0, {{"a", {0, 1, 2, 3, 4}}, {"b", {4, 3, 2, 1, 0}}});
  PlotWindow w = new_plot_window(0, "t", {new_plot_curve(0, {}, ds), new_plot_curve(1, {}, ds)},
                                 YLayoutSharedAuto{});
  w.curves[1].hidden = true;
  w.selected_curve = 1;
  w.ref_time = 1.0;
  // Differences compare the cursor at 3 s with the reference at 1 s: a gives 3 − 1 = +2, b gives 1
  // − 3 = −2. A hidden curve keeps its line, flagged, so line indices still match curve indices.
  const auto lines = readout_lines(w, ds, 0, 4, 3.0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "a = 3.000  Δ+2.000");
  EXPECT_TRUE(lines[1].hidden);
  EXPECT_EQ(lines[1].text, "▶ b = 1.000  Δ-2.000");
}

}  // namespace
}  // namespace vexo
