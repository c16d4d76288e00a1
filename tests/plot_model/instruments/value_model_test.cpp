// The values view's bands: font sizes that follow the band's height, the band's texts and
// places, and the bottom line with the datum difference and the compared laps or files.

#include "plot_model/instruments/value_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "plot_model/common/curve_display.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/time/time_readout.h"
#include "plot_view/plot_testing.h"

namespace vexo {
namespace {

constexpr double kValueModelNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ValueFonts, SizesFollowTheBandHeightWithinTheirBounds) {
  struct Case {
    float band, value, name, bottom;
  };
  for (const Case c : {Case{200, 64, 16, 15}, Case{25, 16, 11, 10}, Case{80, 40, 13.6f, 12.8f},
                       Case{60, 30, 11, 10}, Case{1000, 64, 16, 15}, Case{0, 16, 11, 10}}) {
    const ValueFontSizes s = value_font_sizes(c.band);
    EXPECT_FLOAT_EQ(s.value, c.value) << c.band;
    EXPECT_FLOAT_EQ(s.name, c.name) << c.band;
    EXPECT_FLOAT_EQ(s.bottom, c.bottom) << c.band;
  }
}

TEST(ValueFonts, ValueShrinksInProportionToFitItsRoom) {
  struct Case {
    float size, width, room, fitted;
  };
  for (const Case c : {Case{64, 300, 400, 64}, Case{64, 400, 400, 64}, Case{64, 400, 200, 32},
                       Case{40, 400, 50, 10}, Case{64, 400, -5, 10}, Case{30, 0, 0, 30}}) {
    EXPECT_FLOAT_EQ(value_size_within(c.size, c.width, c.room), c.fitted)
        << c.size << " " << c.width << " " << c.room;
  }
}

// The shown session: "oil" 12.3456, NaN, −1.25 … one second apart with unit "bar" (stored with
// a trailing blank), "speed" a ramp of 10 per second, "tyre" without calibration.
Dataset value_model_session() {
  Dataset ds = testing::session_of(6, 1.0,
                                   {{"oil", {12.3456, kValueModelNaN, -1.25, 3, 4, 5}},
                                    {"speed", testing::ramp(6, 10.0)},
                                    {"tyre", {12.3456, 1, 2, 3, 4, 5}}});
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "bar "};
  return ds;
}

// A compared file of 100 samples every 0.1 s: "speed" = 2 × t (after "x", so that its index
// differs from the shown session's) and "tyre" = 100 + t on its own time base from 50 s.
Dataset value_model_compared_file() {
  Dataset ds;
  for (int i = 0; i < 100; ++i) ds.time.push_back(0.1 * i);
  Channel x{.name = "x", .values = Samples(100, 7.0)};
  Channel speed{.name = "speed"};
  Channel tyre{.name = "tyre"};
  Samples& tyre_times = tyre.time.emplace();
  for (int i = 0; i < 100; ++i) {
    speed.values.push_back(2.0 * ds.time[i]);
    tyre_times.push_back(50.0 + ds.time[i]);
    tyre.values.push_back(100.0 + ds.time[i]);
  }
  ds.channels = {x, speed, tyre};
  return ds;
}

ComparedTrace value_model_lap(const Dataset& ds, std::string label, double start, double offset) {
  ComparedTrace t;
  t.label = std::move(label);
  t.dataset = &ds;
  t.start = start;
  t.time_offset = offset;
  return t;
}

std::vector<ComparedTrace> value_model_laps(std::initializer_list<ComparedTrace> laps) {
  return laps;
}

TEST(ValueBandLayout, BandsTextsAndSeparators) {
  const Dataset ds = value_model_session();
  const PlotCurve oil = new_plot_curve(0, {}, ds);
  const PlotCurve tyre = new_plot_curve(2, {}, ds);
  const ScreenBox view{20, 40, 400, 300};
  const ValueBandInputs at0{0.0, {}, std::nullopt};

  const ValueBand middle = value_band(oil, ds, at0, view, 3, 1);
  EXPECT_FLOAT_EQ(middle.top, 140.0f);
  EXPECT_FLOAT_EQ(middle.height, 100.0f);
  EXPECT_EQ(middle.sizes, value_font_sizes(100.0f));
  EXPECT_EQ(middle.name, "oil [bar]");
  EXPECT_EQ(middle.name_at, (Vec2f{30, 156}));
  EXPECT_EQ(middle.value, "12.346 bar");
  EXPECT_EQ(middle.value_at, (Vec2f{408, 190}));
  EXPECT_FLOAT_EQ(middle.value_room, 378.0f);  // from the name's left edge
  EXPECT_EQ(middle.bottom, "");
  EXPECT_EQ(middle.bottom_at, (Vec2f{408, 236}));
  ASSERT_TRUE(middle.separator);
  EXPECT_EQ(middle.separator->from, (Vec2f{26, 240}));
  EXPECT_EQ(middle.separator->to, (Vec2f{414, 240}));
  EXPECT_FALSE(value_band(oil, ds, at0, view, 3, 2).separator);  // the last band
  EXPECT_FALSE(value_band(oil, ds, at0, view, 1, 0).separator);

  struct Case {
    const PlotCurve* curve;
    double cursor;
    const char* text;
  };
  for (const Case c : {Case{&oil, 0, "12.346 bar"}, Case{&tyre, 0, "12.346"}, Case{&oil, 1, "—"},
                       Case{&oil, 2, "-1.250 bar"}}) {
    const ValueBandInputs in{c.cursor, {}, std::nullopt};
    EXPECT_EQ(value_band(*c.curve, ds, in, view, 1, 0).value, c.text) << c.cursor;
  }
}

// Each compared lap reads the channel of the same name in its own session, at cursor + start
// − offset, and the parts are joined by three blanks; the curve's shift does not apply.
TEST(ValueBottomLine, TwoComparedLapsSeparatedByThreeBlanks) {
  const Dataset ds = value_model_session();
  const Dataset file = value_model_compared_file();
  PlotCurve speed = new_plot_curve(1, {}, ds);
  speed.shift_x = 3.0;
  const std::vector<ComparedTrace> laps{value_model_lap(file, "run1 · Lap 2", 2.0, 0.5),
                                        value_model_lap(file, "run2 · Lap 3", 5.0, 0.0)};
  // Lap 2 at 1 + 2 − 0.5 = 2.5 s reads 5; lap 3 at 6 s reads 12.
  EXPECT_EQ(value_bottom_line(speed, ds, 1.0, laps, std::nullopt),
            "run1 · Lap 2 : 5.000   run2 · Lap 3 : 12.000");
  // Past the compared file's end the nearest rule reads its last sample.
  EXPECT_DOUBLE_EQ(compared_value(laps[1], speed, ds, 100.0), 2.0 * file.time.back());

  // The compared channel's own time base: 50 s + … holds 100 + t.
  const PlotCurve tyre = new_plot_curve(2, {}, ds);
  const ComparedTrace own = value_model_lap(file, "run3", 50.0, 0.0);
  EXPECT_NEAR(compared_value(own, tyre, ds, 1.5), 101.5, 1e-9);
}

TEST(ValueBottomLine, SelectionsWithoutTheChannelOrAValueAddNothing) {
  Dataset ds = value_model_session();
  const Dataset file = value_model_compared_file();
  Dataset missing = value_model_compared_file();
  missing.channels[1].name = "Speed";  // names match exactly or not at all
  Dataset holes = value_model_compared_file();
  std::fill(holes.channels[1].values.begin(), holes.channels[1].values.end(), kValueModelNaN);
  Dataset empty_time = value_model_compared_file();
  empty_time.time.clear();
  ComparedTrace lent_nothing = value_model_lap(file, "null", 0.0, 0.0);
  lent_nothing.dataset = nullptr;

  const PlotCurve speed = new_plot_curve(1, {}, ds);
  const std::vector<ComparedTrace> none_left{
      value_model_lap(missing, "missing", 0, 0), value_model_lap(holes, "holes", 0, 0),
      value_model_lap(empty_time, "no time", 0, 0), lent_nothing};
  EXPECT_EQ(value_bottom_line(speed, ds, 1.0, none_left, std::nullopt), "");

  std::vector<ComparedTrace> one_left = none_left;
  one_left.insert(one_left.begin() + 1, value_model_lap(file, "ok", 0, 0));
  EXPECT_EQ(value_bottom_line(speed, ds, 1.0, one_left, std::nullopt), "ok : 2.000");

  // A curve whose channel is gone has no name to look for, even in a session with an unnamed
  // channel.
  Dataset unnamed = value_model_compared_file();
  unnamed.channels[0].name = "";
  PlotCurve gone = speed;
  gone.channel = 17;
  EXPECT_EQ(
      value_bottom_line(gone, ds, 1.0, value_model_laps({value_model_lap(unnamed, "u", 0, 0)}),
                        std::nullopt),
      "");
}

// The compared channel's calibration and filter apply, then the curve's filter.
TEST(ValueBottomLine, ComparedValuesAreThoseTheChannelDisplays) {
  const Dataset ds = value_model_session();
  Dataset file = value_model_compared_file();
  file.channels[1].cal = ChannelCal{0.5, 1.0, "km/h"};
  const ComparedTrace lap = value_model_lap(file, "f", 0.0, 0.0);
  PlotCurve speed = new_plot_curve(1, {}, ds);
  // 0.5 × 2 × 3 + 1 at 3 s, the calibration's unit left out.
  EXPECT_EQ(value_bottom_line(speed, ds, 3.0, value_model_laps({lap}), std::nullopt), "f : 4.000");

  // A moving average over a ramp with a step at 5 s: the filtered value differs from the
  // calibrated sample, and equals what the channel displays with the curve's filter.
  for (std::size_t i = 50; i < 100; ++i) file.channels[1].values[i] += 40.0;
  for (const Filter f : {Filter{FilterMovingAverage{500.0}}, Filter{FilterLowPass{1.0}}}) {
    speed.filter = f;
    file.channels[1].filter = FilterNone{};
    const double want = value_nearest(file.time, channel_display_values(file, 1, f).values(), 5.0);
    const double got = compared_value(lap, speed, ds, 5.0);
    EXPECT_DOUBLE_EQ(got, want);
    EXPECT_GT(std::abs(got - (0.5 * (10.0 + 40.0) + 1.0)), 0.1);
    // The channel's own filter applies before the curve's.
    file.channels[1].filter = FilterMovingAverage{300.0};
    speed.filter = FilterNone{};
    EXPECT_DOUBLE_EQ(compared_value(lap, speed, ds, 5.0),
                     value_nearest(file.time, channel_display_values(file, 1, {}).values(), 5.0));
  }
}

// A filtered compared channel is computed once and read from the cache while nothing it was
// computed from changes; a change of filter computes it again, and a sweep drops what no
// band read since the last one.
TEST(ValueBottomLine, FilteredComparedValuesAreCachedByWhatTheyWereComputedFrom) {
  const Dataset ds = value_model_session();
  Dataset file = value_model_compared_file();
  for (std::size_t i = 50; i < 100; ++i) file.channels[1].values[i] += 40.0;
  const ComparedTrace lap = value_model_lap(file, "f", 0.0, 0.0);
  PlotCurve speed = new_plot_curve(1, {}, ds);
  ComparedValuesCache cache;
  const auto want = [&](const Filter& f, double t) {
    return value_nearest(file.time, channel_display_values(file, 1, f).values(), t);
  };
  speed.filter = FilterMovingAverage{500.0};
  EXPECT_DOUBLE_EQ(compared_value(lap, speed, ds, 5.0, &cache), want(speed.filter, 5.0));
  EXPECT_DOUBLE_EQ(compared_value(lap, speed, ds, 7.0, &cache), want(speed.filter, 7.0));
  EXPECT_EQ(cache.entries.size(), 1u);

  speed.filter = FilterLowPass{1.0};
  EXPECT_DOUBLE_EQ(compared_value(lap, speed, ds, 5.0, &cache), want(speed.filter, 5.0));
  EXPECT_EQ(cache.entries.size(), 2u);
  file.channels[1].cal = ChannelCal{2.0, 0.0, ""};
  EXPECT_DOUBLE_EQ(compared_value(lap, speed, ds, 5.0, &cache), want(speed.filter, 5.0));
  EXPECT_EQ(cache.entries.size(), 3u);

  sweep_compared_values(cache);
  EXPECT_EQ(cache.entries.size(), 3u);  // all read since the start
  EXPECT_DOUBLE_EQ(compared_value(lap, speed, ds, 5.0, &cache), want(speed.filter, 5.0));
  sweep_compared_values(cache);
  EXPECT_EQ(cache.entries.size(), 1u);  // only the calibrated low-pass was read again
}

// With a reference time the line begins with the difference between the value at the cursor
// and the value at the reference (both read with the curve's shift).
TEST(ValueBottomLine, DatumDifferenceComesFirst) {
  const Dataset ds = value_model_session();
  const Dataset file = value_model_compared_file();
  PlotCurve speed = new_plot_curve(1, {}, ds);
  PlotCurve oil = new_plot_curve(0, {}, ds);
  struct Case {
    const PlotCurve* curve;
    double cursor;
    std::optional<double> ref;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {&speed, 4.0, 1.0, "Δ+30.000"},
      {&speed, 1.0, 4.0, "Δ-30.000"},
      {&speed, 2.0, 2.2, "Δ+0.000"},  // the same sample
      {&oil, 2.0, 0.0, "Δ-13.596"},
      {&oil, 1.0, 0.0, std::nullopt},  // NaN at the cursor
      {&oil, 0.0, 1.0, std::nullopt},  // NaN at the reference
      {&speed, 4.0, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(datum_delta_text(*c.curve, ds, c.cursor, c.ref), c.want) << c.cursor;

  // No signed zero out of rounding: 1e-4 either way writes +0.000.
  Dataset tiny = testing::session_of(2, 1.0, {{"v", {1.0, 1.0 - 1e-4}}});
  EXPECT_EQ(datum_delta_text(new_plot_curve(0, {}, tiny), tiny, 1.0, 0.0), "Δ+0.000");

  speed.shift_x = 1.0;  // cursor 4 reads 3 s, the reference 2 reads 1 s
  EXPECT_EQ(datum_delta_text(speed, ds, 4.0, 2.0), "Δ+20.000");
  EXPECT_EQ(
      value_bottom_line(speed, ds, 4.0, value_model_laps({value_model_lap(file, "f", 0, 0)}), 2.0),
      "Δ+20.000   f : 8.000");
}

}  // namespace
}  // namespace vexo
