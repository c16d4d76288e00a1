// The time view's automatic scales in headless frames: a scale the program fitted takes in a
// curve dropped later and the lines of every compared selection, "Auto (visible range)" fits
// the compared lines rather than the session's, and bounds the user set stay.

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "VexoFramework/color.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "plot_view/common/plot_host.h"
#include "plot_view/plot_testing.h"
#include "plot_view/time/time_view.h"
#include "plot_view/time_view_body.h"

namespace vexo {
namespace {

using fw::testing::Drawn;
using fw::testing::drawn_extent;

const ImRect kFittedBody{40, 40, 840, 460};
// Right of the scales' margin; tall, so that a line running off the plot is still counted.
const ImRect kPlotColumns{40 + 60, -4000, 842, 4000};
// A line fitted to the scale spans most of the plot's height (the time axis takes the rest).
constexpr float kFittedHeight = 0.7f * 420.0f;

struct FittedView {
  fw::testing::HeadlessUi ui;
  Dataset data;
  PlotWindow w;
  double cursor = 50.0;
  std::vector<ComparedTrace> traces;

  FittedView(Dataset d, YLayout layout)
      : data(std::move(d)), w(new_plot_window(0, "t", {}, std::move(layout))) {}

  void frames(int n) {
    for (int i = 0; i < n; ++i) testing::time_view_body_frame(ui, kFittedBody, w, data, cursor, traces);
  }
  // A straight line is a few vertices, drawn with the atlas's baked lines: both kinds count.
  ImRect line(fw::Color c) {
    ImRect out{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const Drawn kind : {Drawn::Shapes, Drawn::Glyphs}) {
      const auto e = drawn_extent(ui, fw::to_im_u32(c), kind, kPlotColumns);
      if (e.count > 0) out.Add(e.bounds);
    }
    return out;
  }
};

fw::Color series(std::size_t k) {
  return fw::current_palette().series[k];
}

// 100 s at 10 Hz: speed 0 … 100 km/h, speed2 twice as fast.
Dataset speeds() {
  return testing::session_of(
      1001, 0.1, {{"speed", testing::ramp(1001, 0.1)}, {"speed2", testing::ramp(1001, 0.2)}});
}

TEST(TimeFittedRange, AFittedScaleTakesADroppedCurveInAndTheUsersStays) {
  for (const bool fitted : {true, false}) {
    SCOPED_TRACE(fitted ? "fitted" : "set by the user");
    FittedView v(speeds(), YLayoutSharedFixed{0.0, 100.0, fitted});
    add_dropped_channel(v.w, v.data, 0);
    v.frames(3);
    add_dropped_channel(v.w, v.data, 1);
    v.frames(3);
    const auto* scale = std::get_if<YLayoutSharedFixed>(&v.w.y_layout);
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->max, fitted ? 200.0 : 100.0);
    EXPECT_EQ(scale->fitted, fitted);
    const ImRect speed2 = v.line(series(1));
    ASSERT_GT(speed2.GetWidth(), 0.0f);
    if (fitted) {
      EXPECT_GE(speed2.Min.y, kFittedBody.Min.y - 3.0f);
      EXPECT_GT(speed2.GetHeight(), kFittedHeight);
    }
  }
}

TEST(TimeFittedRange, AutomaticScalesCoverEveryComparedSelection) {
  // Two cars: the session's, whose speed is all zero, and another reaching 300 km/h.
  const Dataset other = testing::session_of(1001, 0.1, {{"speed", testing::ramp(1001, 0.3)}});
  const fw::Color first = fw::opaque(200, 40, 40), second = fw::opaque(40, 200, 60);
  const YLayout layouts[] = {YLayoutSharedFixed{-0.5, 0.5, true}, YLayoutSharedAutoVisible{}};
  for (const YLayout& layout : layouts) {
    SCOPED_TRACE(layout.index());
    FittedView v(testing::session_of(1001, 0.1, {{"speed", std::vector<double>(1001, 0.0)}}),
                 layout);
    add_dropped_channel(v.w, v.data, 0);
    v.traces = {{"car 1", &v.data, 0.0, 100.0, 0.0, {200, 40, 40, 255}, false},
                {"car 2", &other, 0.0, 100.0, 0.0, {40, 200, 60, 255}, false}};
    v.frames(3);
    const ImRect flat = v.line(first);
    const ImRect ramp = v.line(second);
    ASSERT_GT(flat.GetWidth(), 0.0f);
    ASSERT_GT(ramp.GetWidth(), 0.0f);
    EXPECT_GE(ramp.Min.y, kFittedBody.Min.y - 3.0f);
    EXPECT_GT(ramp.GetHeight(), kFittedHeight);
    EXPECT_TRUE(kFittedBody.Contains(flat.GetCenter()));
  }
}

}  // namespace
}  // namespace vexo
