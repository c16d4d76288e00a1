// The x axis of the time view: full ranges, the distance mapping, the wheel zoom about the
// cursor and keeping the view inside the data.

#include "plot_model/time/time_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plot_view/plot_testing.h"

namespace vexo {
namespace {

constexpr double kAxisNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TimeAxis, FullTimeRangeOfTheSession) {
  EXPECT_EQ(full_time_range(testing::session_of(11, 0.5, {}), {}), (XRange{0, 5}));
  EXPECT_EQ(full_time_range(testing::session_of(0, 1, {}), {}), (XRange{0, 1}));
  Dataset flat = testing::session_of(3, 0.0, {});
  EXPECT_EQ(full_time_range(flat, {}), (XRange{0, 1}));
}

TEST(TimeAxis, DistanceMappingNeedsAnExactlyNamedPairedChannel) {
  Dataset ds = testing::session_of(5, 1.0, {{"f1:distance", testing::ramp(5, 10)}});
  PlotWindow w = new_plot_window(0, "t", {}, YLayoutSharedAuto{});
  w.settings.time.x_dist = true;  // the older form of the distance axis
  EXPECT_EQ(effective_x_mode(w), XAxisMode::Distance);
  EXPECT_FALSE(build_time_axis(w, ds, {}).mapping);  // a prefixed name does not count
  ds.channels.push_back({.name = "distance", .values = to_samples(testing::ramp(5, 10))});
  const TimeAxisFrame f = build_time_axis(w, ds, {});
  ASSERT_TRUE(f.mapping);
  EXPECT_EQ(f.full_x, (XRange{0, 40}));
  EXPECT_DOUBLE_EQ(time_to_x(f.mapping, 2.5), 25);
  EXPECT_DOUBLE_EQ(x_to_time(f.mapping, 25), 2.5);
  ds.channels.back().values.pop_back();  // no longer one value per time
  EXPECT_FALSE(session_distance_mapping(ds));
  w.settings.time.x_axis = XAxisMode::Position;  // without compared traces: a time axis
  w.settings.time.x_dist = false;
  EXPECT_FALSE(build_time_axis(w, ds, {}).mapping);
}

TEST(TimeAxis, WheelZoomsAboutTheCursorClampedIntoTheView) {
  const double f = std::exp(-0.0025 * 50);
  struct Case {
    const char* what;
    double centre, dy;
    XRange want;
  };
  const Case cases[] = {
      {"about the cursor", 50, 50, {50 - 50 * f, 50 + 50 * f}},
      {"cursor at the right end keeps it", 100, 50, {100 - 100 * f, 100}},
      {"cursor beyond the view: its edge", 500, 50, {100 - 100 * f, 100}},
      {"no scroll", 50, 0, {0, 100}},
      {"NaN cursor", kAxisNaN, 50, {0, 100}},
  };
  for (const Case& c : cases) {
    const XRange r = wheel_zoomed({0, 100}, c.centre, c.dy);
    EXPECT_NEAR(r.lo, c.want.lo, 1e-9) << c.what;
    EXPECT_NEAR(r.hi, c.want.hi, 1e-9) << c.what;
  }
}

TEST(TimeAxis, ViewKeptInsideTheData) {
  const XRange full{0, 100};
  struct Case {
    XRange view, want;
  };
  for (const Case& c : {Case{{-50, 200}, full}, Case{{-10, 20}, {0, 30}},
                        Case{{90, 120}, {70, 100}}, Case{{10, 20}, {10, 20}},
                        Case{{kAxisNaN, 20}, full}, Case{{0, kInf}, full}, Case{{5, 5}, full}}) {
    EXPECT_EQ(clamp_view(c.view, full), c.want) << c.view.lo << " " << c.view.hi;
  }
}

}  // namespace
}  // namespace vexo
