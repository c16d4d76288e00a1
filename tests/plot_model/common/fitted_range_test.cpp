// The ranges the program fits to the data: a curve's own range (a flat line or no finite
// value included), the union over the shown curves, and a fitted shared scale that follows
// the curves or the compared selections while bounds the user set stay.

#include "plot_model/common/fitted_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plot_model/common/plot_window.h"
#include "plot_view/plot_testing.h"

namespace vexo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Dataset fitted_session() {
  return testing::session_of(5, 1.0,
                             {{"speed", {0, 10, 20, 30, 40}},
                              {"speed2", {0, 20, 40, 60, 80}},
                              {"flat", {40.248, 40.248, kNaN, 40.248, 40.248}},
                              {"empty", {kNaN, kNaN, kNaN, kNaN, kNaN}},
                              {"unit", {0, 0.25, 0.5, 0.75, 1}},
                              {"zero", {0, 0, 0, 0, 0}}});
}

TEST(CurvesDataRange, UnionOfTheShownCurves) {
  const Dataset ds = fitted_session();
  struct Case {
    const char* what;
    std::vector<std::size_t> channels;
    std::vector<bool> hidden;
    ValueRange want;
  };
  const Case cases[] = {
      {"one ramp", {0}, {false}, {0, 40}},
      {"a second curve widens it", {0, 1}, {false, false}, {0, 80}},
      {"a hidden curve does not count", {0, 1}, {false, true}, {0, 40}},
      {"every curve hidden: all of them", {0, 1}, {true, true}, {0, 80}},
      // A flat line gets room around its value rather than the cache's (0, 1).
      {"flat line", {2}, {false}, {40.248 - 0.05 * 40.248, 40.248 + 0.05 * 40.248}},
      {"flat line inside a ramp", {1, 2}, {false, false}, {0, 80}},
      // A curve without a finite value adds nothing, where its cache says (0, 1).
      {"no finite value beside a ramp",
       {3, 2},
       {false, false},
       {40.248 - 0.05 * 40.248, 40.248 + 0.05 * 40.248}},
      {"no finite value at all", {3}, {false}, {0, 1}},
      {"values spanning exactly [0, 1]", {4}, {false}, {0, 1}},
      {"all zero", {5}, {false}, {-0.5, 0.5}},
  };
  for (const Case& c : cases) {
    std::vector<PlotCurve> curves;
    for (std::size_t i = 0; i < c.channels.size(); ++i) {
      curves.push_back(new_plot_curve(c.channels[i], {}, ds));
      curves.back().hidden = c.hidden[i];
    }
    const ValueRange got = curves_data_range(curves);
    EXPECT_NEAR(got.low, c.want.low, 1e-9) << c.what;
    EXPECT_NEAR(got.high, c.want.high, 1e-9) << c.what;
  }
}

TEST(FollowData, AFittedScaleFollowsTheCurvesOrTheComparedSelectionsAndAUserScaleStays) {
  const Dataset ds = fitted_session();
  const std::vector<PlotCurve> curves = {new_plot_curve(0, {}, ds), new_plot_curve(1, {}, ds)};
  struct Case {
    const char* what;
    YLayout layout;
    std::optional<ValueRange> compared;
    YLayout want;
  };
  const Case cases[] = {
      {"fitted: every curve", YLayoutSharedFixed{0, 40, true}, std::nullopt,
       YLayoutSharedFixed{0, 80, true}},
      {"fitted: the compared selections", YLayoutSharedFixed{0, 1, true}, ValueRange{-3, 310},
       YLayoutSharedFixed{-3, 310, true}},
      {"set by the user", YLayoutSharedFixed{0, 40}, std::nullopt, YLayoutSharedFixed{0, 40}},
      {"set by the user, compared", YLayoutSharedFixed{0, 40}, ValueRange{-3, 310},
       YLayoutSharedFixed{0, 40}},
      {"another layout", YLayoutSharedAutoVisible{}, ValueRange{-3, 310},
       YLayoutSharedAutoVisible{}},
  };
  for (const Case& c : cases) {
    YLayout layout = c.layout;
    follow_data(layout, curves, c.compared);
    EXPECT_EQ(layout, c.want) << c.what;
  }
}

}  // namespace
}  // namespace vexo
