// Statistics of curves over a time range and per lap, and the per-lap cache of a window.

#include "plot_model/common/curve_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plot_model/common/curve_display.h"
#include "plot_model/reports/lap_stats.h"
#include "plot_view/plot_testing.h"

namespace vexo {
namespace {

using testing::ramp;
using testing::session_of;
constexpr double kStatsNaN = std::numeric_limits<double>::quiet_NaN();

TEST(CurveRangeStats, RangeWholeDataAndShift) {
  Dataset ds = session_of(6, 1.0, {{"v", {5.0, 1.0, kStatsNaN, 1.0, 9.0, 9.0}}});
  ds.channels[0].cal = ChannelCal{1.0, 0.0, " m "};
  PlotCurve c = new_plot_curve(0, {1, 2, 3, 4}, ds);
  c.shift_x = 10.0;
  const auto s = curve_range_stats(ds, c, 11.0, 14.0, false);  // samples 1 … 4
  ASSERT_TRUE(s);
  EXPECT_EQ(s->label, "v [m]");
  EXPECT_EQ(s->count, 3u);
  EXPECT_EQ(s->min, 1.0);
  EXPECT_EQ(s->min_time, 11.0);  // the first of equal minima, shifted
  EXPECT_EQ(s->max, 9.0);
  EXPECT_EQ(s->max_time, 14.0);
  EXPECT_NEAR(s->mean, 11.0 / 3.0, 1e-12);
  EXPECT_EQ(s->color, (CurveColor{1, 2, 3, 4}));

  const auto all = curve_range_stats(ds, c, 100.0, 200.0, true);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->count, 5u);
  EXPECT_EQ(all->max_time, 14.0);
  EXPECT_FALSE(curve_range_stats(ds, c, 100.0, 200.0, false));
  c.channel = 3;
  refresh_curve_cache(c, ds);
  EXPECT_FALSE(curve_range_stats(ds, c, 0.0, 100.0, true));
}

TEST(LapCurveStats, BothEndsBelongToTheLap) {
  const std::vector<double> t{0.0, 1.0, 2.0, 3.0, 4.0};
  const std::vector<double> v{10.0, 20.0, kStatsNaN, 40.0, 50.0};
  const LapCurveStats s = lap_curve_stats(t, v, 1.0, 3.0);
  EXPECT_EQ(s.count, 2u);
  EXPECT_EQ(s.min, 20.0);
  EXPECT_EQ(s.max, 40.0);
  EXPECT_EQ(s.mean, 30.0);
  const LapCurveStats outside = lap_curve_stats(t, v, 10.0, 20.0);
  EXPECT_EQ(outside.count, 0u);
  EXPECT_TRUE(std::isnan(outside.min) && std::isnan(outside.max) && std::isnan(outside.mean));
  EXPECT_EQ(lap_curve_stats(t, v, 2.0, 2.0).count, 0u);  // only a missing sample
}

PlotWindow window_of(const Dataset& ds, std::size_t curves) {
  std::vector<PlotCurve> list;
  for (std::size_t c = 0; c < curves; ++c) list.push_back(new_plot_curve(c, {}, ds));
  PlotWindow w = new_plot_window(0, "r", std::move(list), YLayoutSharedAuto{});
  w.kind = PlotKind::LapReport;
  return w;
}

TEST(LapStatsCache, ShapeKeyAndRecomputation) {
  Dataset ds = session_of(100, 0.1, {{"a", ramp(100)}, {"b", ramp(100, 2.0)}, {"c", ramp(100)}});
  const std::vector<Lap> laps{{1, 0.0, 4.0, false}, {2, 4.0, 9.9, false}};

  EXPECT_TRUE(lap_stats_cache(*std::make_unique<PlotWindow>(window_of(ds, 0)), ds, laps).empty());
  PlotWindow w = window_of(ds, 3);
  const LapStatsTable none = lap_stats_cache(w, ds, {});
  ASSERT_EQ(none.size(), 3u);
  EXPECT_TRUE(none[0].empty());

  const LapStatsTable t = lap_stats_cache(w, ds, laps);
  ASSERT_EQ(t.size(), 3u);
  ASSERT_EQ(t[1].size(), 2u);
  EXPECT_EQ(t[1][0].max, 80.0);  // sample 40 at 4.0 s ends lap 1 …
  EXPECT_EQ(t[1][1].min, 80.0);  // … and starts lap 2
  const std::uint64_t key = w.lap_stats_key;

  w.curves[0].color = {9, 9, 9, 9};
  lap_stats_cache(w, ds, laps);
  EXPECT_EQ(w.lap_stats_key, key);  // the colour plays no part

  // A filter that keeps the range and the length still changes the statistics.
  ds.channels[2].values[20] = 5.0;                 // the raw values change under the curve …
  w.curves[2].filter = FilterMovingAverage{1e-6};  // … and the filter is an identity
  refresh_curve_cache(w.curves[2], ds);
  EXPECT_EQ(lap_stats_cache(w, ds, laps)[2][0].min, 0.0);
  EXPECT_NE(w.lap_stats_key, key);
  EXPECT_NEAR(lap_stats_cache(w, ds, laps)[2][0].mean, (820.0 - 20.0 + 5.0) / 41.0,
              1e-9);  // samples 0 … 40

  remove_window_curve(w, 1);
  EXPECT_FALSE(w.lap_stats);
  ASSERT_EQ(w.curves.size(), 2u);
  EXPECT_EQ(w.curves[0].channel, 0u);
  EXPECT_EQ(w.curves[1].channel, 2u);
  EXPECT_EQ(lap_stats_cache(w, ds, laps).size(), 2u);
  remove_window_curve(w, 7);  // past the end: nothing
  EXPECT_EQ(w.curves.size(), 2u);
}

}  // namespace
}  // namespace vexo
