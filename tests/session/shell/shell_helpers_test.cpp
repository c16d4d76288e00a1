#include "session/shell/shell_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/shell_test_support.h"
#include "plot_model/common/plot_window.h"
#include "session/channel_panel/curve_remap.h"

namespace vexo {
namespace {

TEST(ShellHelpers, FixedDecimalsUseTheLanguageAndTheTrueMinus) {
  EXPECT_EQ(format_fixed_decimals(-1.5, 1, false), "−1,5");
  EXPECT_EQ(format_fixed_decimals(-1.5, 1, true), "−1.5");
  EXPECT_EQ(format_fixed_decimals(2.0, 0, false), "2");
  EXPECT_EQ(format_fixed_decimals(12.3456, 3, true), "12.346");
}

std::vector<Lap> helpers_laps_of(std::initializer_list<double> durations) {
  std::vector<Lap> laps;
  double t = 0;
  for (double d : durations) {
    laps.push_back(Lap{laps.size() + 1, t, t + d, false});
    t += d;
  }
  return laps;
}

TEST(ShellHelpers, LapSummaryDeltasTonesAndBest) {
  const auto laps = helpers_laps_of({80.0, 62.0, 61.7, 62.3, 70.0});
  const std::vector<std::vector<double>> sectors = {
      {}, {20.0, 42.0}, {20.5, 41.2}, {19.9, 42.4}, {}};
  const auto best = best_sector_times(laps, sectors, 2, 5.0);
  const auto fastest = fastest_counting_lap(laps, laps.size(), 5.0);
  EXPECT_EQ(fastest, 2u);
  EXPECT_EQ(best, (std::vector<double>{19.9, 41.2}));
  // Lap index 3 is 0.3 s slower than the reference (index 2).
  const LapSummary slower =
      format_lap_summary(3, laps, sectors, {}, 2, fastest, best, 5.0, false, false);
  EXPECT_EQ(slower.delta, "+0,60");
  EXPECT_EQ(slower.delta_tone, 2);
  EXPECT_TRUE(slower.timed);
  ASSERT_EQ(slower.sectors.size(), 2u);
  EXPECT_TRUE(slower.sectors[0].best);
  EXPECT_EQ(slower.sectors[0].tone, 1);
  EXPECT_EQ(slower.sectors[1].tone, 2);
  const LapSummary ref =
      format_lap_summary(2, laps, sectors, {}, 2, fastest, best, 5.0, false, true);
  EXPECT_FALSE(ref.delta);
  EXPECT_TRUE(ref.best);
  const LapSummary out =
      format_lap_summary(0, laps, sectors, {}, 2, fastest, best, 5.0, false, true);
  EXPECT_EQ(out.label, "OUT");
  EXPECT_FALSE(out.timed);
  EXPECT_EQ(out.delta_tone, 1);
  const LapSummary in =
      format_lap_summary(4, laps, sectors, {}, 2, fastest, best, 5.0, false, true);
  EXPECT_EQ(in.label, "IN");
  EXPECT_EQ(in.delta_tone, 2);

  // Without a lap to measure against, a complete lap shows no difference and no lap is the
  // reference.
  const LapSummary alone =
      format_lap_summary(2, laps, sectors, {}, std::nullopt, fastest, best, 5.0, false, true);
  EXPECT_EQ(alone.delta, "—");
  EXPECT_EQ(alone.delta_tone, 0);
}

TEST(ShellHelpers, RebindKeepsSurvivingCurvesWithTheirNewIndices) {
  Dataset before = testing::small_session(5, {"A", "B", "C"});
  std::vector<PlotWindow> windows(1);
  for (std::size_t c = 0; c < 3; ++c) windows[0].curves.push_back(new_plot_curve(c, {}, before));
  const auto names = collect_window_channel_names(windows, before);
  Dataset after = testing::small_session(5, {"Z", "C", "A"});
  rebind_window_curves(after, windows, names);
  ASSERT_EQ(windows[0].curves.size(), 2u);
  EXPECT_EQ(windows[0].curves[0].channel, 2u);  // A
  EXPECT_EQ(windows[0].curves[1].channel, 1u);  // C
}

// A curve restored from a layout onto a file without its channel waits under the name through
// every change of the channel table (an alias edit rebinds by name, a computed-channel edit
// remaps by position), and takes the channel once one of that name appears.
TEST(ShellHelpers, AbsentCurvesWaitThroughTableChangesAndTakeTheirChannelWhenItComes) {
  Dataset before = testing::small_session(5, {"A", "B"});
  std::vector<PlotWindow> windows(1);
  windows[0].curves = {new_plot_curve(0, {}, before), testing::waiting_curve("rpm"),
                       testing::waiting_curve("gear")};
  windows[0].xy_x_curves = {testing::waiting_curve("speed")};
  const auto names = collect_window_channel_names(windows, before);
  EXPECT_EQ(names[0].curves, (std::vector<std::string>{"A", "rpm", "gear"}));
  Dataset after = testing::small_session(5, {"gear", "A"});
  rebind_window_curves(after, windows, names);
  ASSERT_EQ(windows[0].curves.size(), 3u);
  EXPECT_EQ(windows[0].curves[0].channel, 1u);
  EXPECT_EQ(windows[0].curves[1].absent_channel, "rpm");
  EXPECT_EQ(windows[0].curves[1].channel, kAbsentChannel);
  EXPECT_FALSE(windows[0].curves[2].absent_channel);
  EXPECT_EQ(windows[0].curves[2].channel, 0u);
  ASSERT_EQ(windows[0].xy_x_curves.size(), 1u);
  EXPECT_EQ(windows[0].xy_x_curves[0].absent_channel, "speed");

  AppState state;
  state.view.windows = std::move(windows);
  EXPECT_TRUE(remap_all_curves(state.view, {"gear", "A"}, {"A", "speed"}));
  const PlotWindow& w = state.view.windows[0];
  ASSERT_EQ(w.curves.size(), 2u);  // gear went with its channel; rpm waits on
  EXPECT_EQ(w.curves[0].channel, 0u);
  EXPECT_EQ(w.curves[1].absent_channel, "rpm");
  ASSERT_EQ(w.xy_x_curves.size(), 1u);
  EXPECT_FALSE(w.xy_x_curves[0].absent_channel);
  EXPECT_EQ(w.xy_x_curves[0].channel, 1u);
}

TEST(ShellHelpers, PerLapRelativeSeriesRestartsAtEachLapAndLeavesNaNOutside) {
  const std::vector<double> t = {0, 1, 2, 3, 4, 5, 6};
  const std::vector<double> v = {0, 10, 20, 30, 40, 50, 60};
  const std::vector<Lap> laps = {Lap{1, 1.0, 3.0, false}, Lap{2, 3.0, 5.0, false}};
  const auto [times, rel] = per_lap_relative_series(t, v, laps);
  ASSERT_EQ(rel.size(), 7u);
  EXPECT_TRUE(std::isnan(rel[0]));
  EXPECT_DOUBLE_EQ(rel[1], 0.0);
  EXPECT_DOUBLE_EQ(rel[2], 10.0);
  EXPECT_DOUBLE_EQ(rel[3], 0.0);  // inside both laps: the later lap wins
  EXPECT_DOUBLE_EQ(rel[5], 20.0);
  EXPECT_TRUE(std::isnan(rel[6]));
}

}  // namespace
}  // namespace vexo
