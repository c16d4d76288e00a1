// The fixed vertical scales fitted to a curve's displayed range after a formula change: a
// flat or inverted range is widened around its minimum, a range that is not finite gives 0..1.
#include "session/channel_panel/automatic_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

namespace vexo {
namespace {

TEST(VirtualChannelRanges, FixedScalesFromTheDisplayedRanges) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double lo, hi;
    CurveYModeFixed own;
  } cases[] = {
      {-2.0, 6.0, {-2.0, 6.0}},       {3.0, 3.0, {2.5, 3.5}},  {100.0, 100.0, {95.0, 105.0}},
      {-40.0, -40.0, {-42.0, -38.0}}, {0.0, 0.0, {-0.5, 0.5}}, {5.0, 4.0, {4.5, 5.5}},
      {nan, 4.0, {0.0, 1.0}},         {1.0, inf, {0.0, 1.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lo << " " << c.hi);
    PlotWindow w = new_plot_window(1, "w", {PlotCurve{}}, YLayoutSharedFixed{7.0, 8.0});
    w.curves[0].y_mode = CurveYModeFixed{};
    const ValueRange range{c.lo, c.hi};
    apply_automatic_ranges(w, {&range, 1});
    EXPECT_EQ(std::get<CurveYModeFixed>(w.curves[0].y_mode), c.own);
    const bool spans = std::isfinite(c.lo) && std::isfinite(c.hi) && c.lo < c.hi;
    const YLayoutSharedFixed shared = spans ? YLayoutSharedFixed{c.lo, c.hi} : YLayoutSharedFixed{};
    EXPECT_EQ(w.y_layout, YLayout{shared});
  }
}

}  // namespace
}  // namespace vexo
