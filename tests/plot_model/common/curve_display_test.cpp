// Displayed values of curves: calibration, channel filter and curve filter in that order,
// their range and mean, and what a refresh resets.

#include "plot_model/common/curve_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "analysis/dsp.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/plot_testing.h"

namespace vexo {
namespace {

using testing::ramp;
using testing::session_of;
constexpr double kDisplayNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ChannelDisplayValues, ChainInOrderAndNoCopyWithoutOne) {
  Dataset ds = session_of(200, 0.01, {{"a", ramp(200)}});
  const ChannelValues raw = channel_display_values(ds, 0, FilterNone{});
  EXPECT_FALSE(raw.is_computed());
  EXPECT_EQ(raw.values().data(), ds.channels[0].values.data());

  ds.channels[0].cal = ChannelCal{2.0, 1.0, "bar"};
  ds.channels[0].filter = FilterLowPass{5.0};
  const ChannelValues shown = channel_display_values(ds, 0, FilterMovingAverage{50.0});
  std::vector<double> want(200);
  for (std::size_t i = 0; i < 200; ++i) want[i] = 2.0 * static_cast<double>(i) + 1.0;
  want = moving_average_filter(ds.time, low_pass_filter(ds.time, want, 5.0), 50.0);
  ASSERT_TRUE(shown.is_computed());
  EXPECT_EQ(std::vector<double>(shown.values().begin(), shown.values().end()), want);

  EXPECT_TRUE(channel_display_values(ds, 9, FilterNone{}).values().empty());
}

// Loggers write a calibration of scale 1 and offset 0 on most channels, only for its unit:
// those values are the raw ones and must not be copied into every curve showing them.
TEST(ChannelDisplayValues, CalibrationAppliesOnlyWhenItChangesTheValues) {
  struct Case {
    const char* what;
    std::optional<ChannelCal> cal;
    bool computed;
    double first_shown;  // of raw values 0, 1, 2 …
  };
  const Case cases[] = {
      {"no calibration", std::nullopt, false, 0.0},
      {"unit only", ChannelCal{1.0, 0.0, "km/h"}, false, 0.0},
      {"scale 1, offset 0, no unit", ChannelCal{1.0, 0.0, ""}, false, 0.0},
      {"offset only", ChannelCal{1.0, 0.5, "bar"}, true, 0.5},
      {"scale only", ChannelCal{2.0, 0.0, "bar"}, true, 0.0},
      {"scale and offset", ChannelCal{-1.0, 3.0, ""}, true, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset ds = session_of(50, 0.01, {{"a", ramp(50)}});
    ds.channels[0].cal = c.cal;
    const ChannelValues shown = channel_display_values(ds, 0, FilterNone{});
    EXPECT_EQ(shown.is_computed(), c.computed);
    if (!c.computed) {
      EXPECT_EQ(shown.values().data(), ds.channels[0].values.data());
    }
    EXPECT_EQ(shown.values()[0], c.first_shown);
    PlotCurve curve = new_plot_curve(0, {}, ds);
    EXPECT_EQ(static_cast<bool>(curve.display_values), c.computed);
  }
  // With a filter, the unit-only calibration still leaves the raw values in the chain.
  Dataset ds = session_of(200, 0.01, {{"a", ramp(200)}});
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "km/h"};
  const ChannelValues filtered = channel_display_values(ds, 0, FilterMovingAverage{50.0});
  const std::vector<double> want = moving_average_filter(ds.time, ramp(200), 50.0);
  EXPECT_EQ(std::vector<double>(filtered.values().begin(), filtered.values().end()), want);
}

// Curves whose displayed values come from the same inputs have equal keys; any input that
// changes the values (calibration, either filter, the channel) gives another key.
TEST(DisplayValuesKey, EqualExactlyWhenTheInputsAre) {
  Dataset ds = session_of(100, 0.01, {{"a", ramp(100)}, {"b", ramp(100)}});
  ds.channels[0].cal = ChannelCal{2.0, 1.0, "bar"};
  ds.channels[1].cal = ChannelCal{2.0, 1.0, "bar"};
  const auto key_of = [&](const PlotCurve& c) {
    EXPECT_TRUE(c.display_values);
    return c.display_values ? c.display_values->made_from : DisplayValuesKey{};
  };
  const DisplayValuesKey first = key_of(new_plot_curve(0, {}, ds));
  EXPECT_EQ(first, key_of(new_plot_curve(0, {}, ds)));
  EXPECT_NE(first, key_of(new_plot_curve(1, {}, ds)));

  PlotCurve filtered = new_plot_curve(0, {}, ds);
  filtered.filter = FilterLowPass{5.0};
  refresh_curve_cache(filtered, ds);
  EXPECT_NE(first, key_of(filtered));

  ds.channels[0].cal = ChannelCal{3.0, 1.0, "bar"};
  EXPECT_NE(first, key_of(new_plot_curve(0, {}, ds)));
  ds.channels[0].cal = ChannelCal{2.0, 1.0, "bar"};
  ds.channels[0].filter = FilterLowPass{5.0};
  EXPECT_NE(first, key_of(new_plot_curve(0, {}, ds)));
  ds.channels[0].filter = FilterNone{};
  EXPECT_EQ(first, key_of(new_plot_curve(0, {}, ds)));
}

TEST(RefreshCurveCache, RangeMeanAndResets) {
  Dataset ds = session_of(
      5, 1.0, {{"a", {4.0, kDisplayNaN, 2.0, INFINITY, 6.0}}, {"flat", {3.0, 3.0, 3.0, 3.0, 3.0}}});
  PlotCurve c = new_plot_curve(0, {}, ds);
  EXPECT_EQ(c.full_min, 2.0);
  EXPECT_EQ(c.full_max, 6.0);
  EXPECT_EQ(c.mean, 4.0);

  c.fit_coeffs = std::vector<double>{1.0};
  const auto version = c.data_version;
  ds.channels[0].cal = ChannelCal{1.0, 10.0, ""};
  refresh_curve_cache(c, ds);
  ASSERT_TRUE(c.display_values);
  EXPECT_EQ(c.full_min, 12.0);
  EXPECT_FALSE(c.fit_coeffs);
  EXPECT_GT(c.data_version, version);

  const PlotCurve flat = new_plot_curve(1, {}, ds);
  EXPECT_EQ(flat.full_min, 0.0);
  EXPECT_EQ(flat.full_max, 1.0);
  EXPECT_EQ(flat.mean, 3.0);

  // The channel is gone: nothing displayed, range (0, 1), mean kept.
  c.channel = 5;
  refresh_curve_cache(c, ds);
  EXPECT_FALSE(c.display_values);
  EXPECT_EQ(c.full_min, 0.0);
  EXPECT_EQ(c.full_max, 1.0);
  EXPECT_EQ(c.mean, 14.0);
  EXPECT_EQ(curve_value_count(c, ds), 0u);
}

TEST(ChannelLabel, UnitWhenNotBlank) {
  Dataset ds = session_of(1, 1.0, {{"speed", {1.0}}, {"rpm", {1.0}}, {"t", {1.0}}});
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "  km/h "};
  ds.channels[1].cal = ChannelCal{1.0, 0.0, "   "};
  EXPECT_EQ(channel_label(ds, 0), "speed [km/h]");
  EXPECT_EQ(channel_label(ds, 1), "rpm");
  EXPECT_EQ(channel_label(ds, 2), "t");
  EXPECT_EQ(channel_label(ds, 3), "");
}

}  // namespace
}  // namespace vexo
