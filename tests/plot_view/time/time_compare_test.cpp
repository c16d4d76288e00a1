// The comparison overlay: traces aligned at their starts, offsets, distance axes, the
// re-zeroing of delta channels and the one value range.

#include "plot_view/time/time_compare.h"

#include <gtest/gtest.h>

#include <limits>

#include "plot_model/time/time_axis.h"
#include "plot_view/plot_testing.h"
#include "plot_view/time_window_fixture.h"

namespace vexo {
namespace {

constexpr double kCompareNaN = std::numeric_limits<double>::quiet_NaN();

// Start and end are times in the trace's own dataset; the offset shifts the trace along a time
// axis.
ComparedTrace trace(const Dataset& ds, double start, double end, double offset = 0.0) {
  return {"lap", &ds, start, end, offset, {255, 0, 0, 255}, false};
}

TEST(CompareAxis, LongestTraceSetsTheRangeAndOffsetsMoveOnlyTimeAxes) {
  const Dataset ds = testing::session_of(301, 1.0, {{"v", testing::ramp(301)}});
  // The traces last 90 and 95 s, and the longer one sets the range. The 1.5 s offset does not
  // lengthen it.
  const std::vector<ComparedTrace> traces{trace(ds, 10, 100), trace(ds, 100, 195, 1.5)};
  EXPECT_EQ(full_time_range(ds, traces), (XRange{0, 95}));
  // On a time axis x is the time since the trace's start plus the offset: 100 - 100 + 1.5.
  EXPECT_DOUBLE_EQ(trace_x_of_time(traces[1], std::nullopt, 100), 1.5);
  EXPECT_DOUBLE_EQ(trace_time_of_x(traces[1], std::nullopt, 1.5), 100);
  // The table pairs seconds since the trace's start with distance, so time 105 is 5 s in and lands
  // on 250 of 500.
  const TimeDistanceTable pairs{{0, 10}, {0, 500}};
  EXPECT_DOUBLE_EQ(trace_x_of_time(traces[1], pairs, 105), 250);  // the offset plays no part
  EXPECT_DOUBLE_EQ(trace_time_of_x(traces[1], pairs, 250), 105);
  // A trace of no length still gets a range of 1e-6, so the axis never has zero width.
  const ComparedTrace empty = trace(ds, 5, 5);
  EXPECT_EQ(full_time_range(ds, std::span(&empty, 1)), (XRange{0, 1e-6}));
}

TEST(CompareRezero, DeltaChannelsByTheNameAfterTheLastColon) {
  const Dataset ds = testing::session_of(
      3, 1.0, {{"delta_t", {0, 1, 2}}, {"f1:delta_gps", {0, 1, 2}}, {"Delta_t", {0, 1, 2}}});
  PlotWindow w = new_plot_window(0, "t", {}, YLayoutSharedAuto{});
  const PlotCurve a = new_plot_curve(0, {}, ds), b = new_plot_curve(1, {}, ds),
                  c = new_plot_curve(2, {}, ds);
  // A prefix up to the colon is ignored, but the match is case-sensitive: "Delta_t" stays as
  // recorded.
  EXPECT_TRUE(curve_is_rezeroed(w, ds, a));
  EXPECT_TRUE(curve_is_rezeroed(w, ds, b));
  EXPECT_FALSE(curve_is_rezeroed(w, ds, c));
  w.settings.time.delta_rezero = false;
  EXPECT_FALSE(curve_is_rezeroed(w, ds, a));

  // The search starts at the given start time: from 0 it skips the NaN and finds 5, from 2.5 it
  // finds the sample at 3. A span holding no samples gives 0.
  const std::vector<double> t{0, 1, 2, 3}, v{kCompareNaN, 5, 6, 7};
  EXPECT_DOUBLE_EQ(rezero_value(t, v, 0, 3), 5);  // the first finite value
  EXPECT_DOUBLE_EQ(rezero_value(t, v, 2.5, 3), 7);
  EXPECT_DOUBLE_EQ(rezero_value(t, v, 4, 5), 0);
}

TEST(CompareRange, OverEveryTraceOwnSpanWidenedWhenFlat) {
  Dataset other = testing::session_of(4, 1.0, {{"v", {100, 100, 100, 100}}});
  const Dataset ds = testing::session_of(4, 1.0, {{"v", {1, 2, 3, 50}}, {"w", {0, 0, 0, 0}}});
  PlotWindow w = new_plot_window(0, "t", {new_plot_curve(0, {}, ds)}, YLayoutSharedAuto{});
  // The first trace ends at 2 s, so its sample of 50 at 3 s is left out. The range runs from its 1
  // to the other dataset's 100.
  const std::vector<ComparedTrace> traces{trace(ds, 0, 2), trace(other, 0, 3)};
  EXPECT_EQ(comparison_value_range(w, ds, traces), (ValueRange{1, 100}));
  w.curves = {new_plot_curve(1, {}, ds)};  // "w" exists in one trace only, flat
  // The trace without the channel adds nothing, and the flat zero is widened by 0.05 on either
  // side so the scale has a height.
  const auto flat = comparison_value_range(w, ds, traces);
  EXPECT_EQ(flat, (ValueRange{-0.05, 0.05}));
  // With its only curve hidden the window has no range at all, rather than a default one.
  w.curves[0].hidden = true;
  EXPECT_FALSE(comparison_value_range(w, ds, traces));
}

TEST(CompareFrames, TracesSetTheAxisAndTheReadoutIgnoresMissingChannels) {
  testing::TimeWindows t(testing::session_of(301, 1.0, {{"v", testing::ramp(301)}}));
  PlotWindow& w = t.add({0}, {20, 20});
  Dataset other = testing::session_of(10, 1.0, {{"x", testing::ramp(10)}});
  // The third trace's dataset has no "v" channel, so the frames also run with a trace that cannot
  // supply the window's curve. The axis still follows the longest trace, 195 - 100 = 95 s.
  t.traces = {trace(t.data, 10, 100), trace(t.data, 100, 195, 1.5), trace(other, 0, 9)};
  t.frames(3);
  EXPECT_DOUBLE_EQ(t.windows[0].view_start, 0.0);
  EXPECT_DOUBLE_EQ(t.windows[0].view_end, 95.0);
  EXPECT_FALSE(w.cursor_on_lap_distance);
}

}  // namespace
}  // namespace vexo
