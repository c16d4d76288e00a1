// What every instrument view reads of a curve: its samples, the value nearest the cursor, the
// channel's label, the range of a bar or dial (a flat channel centred on its value) and the
// number texts.

#include "plot_model/instruments/instrument_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_view/plot_testing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// Builds small synthetic sessions, turns one channel at a time into a curve and compares what the
// instrument readers return with results worked out by hand. Calibrations and own time bases go
// into the session before instr_curve runs, because the curve keeps the displayed values computed
// at that moment. Cursor, shift and range mode belong to the reading, so tests change them
// afterwards without refreshing. The number tests need no session: they check texts alone, and the
// painted ones depend on the language in force.
constexpr double kInstrNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInstrInf = std::numeric_limits<double>::infinity();

// A curve of `channel` with its displayed values and range worked out as the windows do.
PlotCurve instr_curve(const Dataset& ds, std::size_t channel) {
  PlotCurve c;
  c.channel = channel;
  // The channel index must be set first, since it is what tells the refresh which samples to work
  // from.
  refresh_curve_cache(c, ds);
  return c;
}

TEST(InstrumentValueAtCursor, NearestSampleWithTiesShiftsAndEnds) {
  // Samples at 0, 1, 2, 3 s reading 10, 11, 12, 13.
  const Dataset ds = testing::session_of(4, 1.0, {{"v", {10, 11, 12, 13}}, {"none", {}}});
  const PlotCurve c = instr_curve(ds, 0);
  struct Case {
    double cursor;
    double want;
  };
  // On a tie the earlier sample wins: 0.5 s is as far from 0 s as from 1 s and reads 10, while
  // 0.51 s reads 11. A cursor before the first or after the last sample reads that end sample.
  for (const Case k : {Case{-50.0, 10}, Case{0.5, 10}, Case{0.51, 11}, Case{1.5, 11}, Case{2.5, 12},
                       Case{3.0, 13}, Case{400.0, 13}}) {
    EXPECT_EQ(value_at_cursor(c, ds, k.cursor), k.want) << k.cursor;
  }
  // A shift of 2 s read at 3 s reads the sample nearest 1 s.
  PlotCurve shifted = c;
  shifted.shift_x = 2.0;
  EXPECT_EQ(value_at_cursor(shifted, ds, 3.0), 11);
  // A channel without samples reads NaN wherever the cursor is.
  const PlotCurve empty = instr_curve(ds, 1);
  for (const double t : {-1.0, 0.0, 2.0, 10.0}) {
    EXPECT_TRUE(std::isnan(value_at_cursor(empty, ds, t))) << t;
  }
}

TEST(InstrumentValueAtCursor, ShiftOfTwoSecondsAtTenReadsNearEight) {
  // With a sample every 0.5 s and a rise of 0.5 per sample, each value equals its own time, so the
  // result shows directly which instant was read.
  const Dataset ds = testing::session_of(21, 0.5, {{"r", testing::ramp(21, 0.5)}});
  PlotCurve c = instr_curve(ds, 0);
  c.shift_x = 2.0;
  EXPECT_EQ(value_at_cursor(c, ds, 10.0), 8.0);
  // 10.2 − 2 = 8.2 s is nearest the sample at 8.0 s; 10.3 − 2 = 8.3 s is nearest the one at 8.5 s.
  EXPECT_EQ(value_at_cursor(c, ds, 10.2), 8.0);
  EXPECT_EQ(value_at_cursor(c, ds, 10.3), 8.5);
}

TEST(InstrumentSamples, OwnTimeBaseDisplayedValuesAndMissingChannel) {
  Dataset ds = testing::session_of(5, 1.0, {{"a", {1, 2, 3, 4, 5}}, {"b", {7, 8}}});
  ds.channels[1].time = Samples{0.25, 3.75};
  ds.channels[0].cal = ChannelCal{2.0, 0.0, "g"};
  const PlotCurve a = instr_curve(ds, 0);
  const CurveSamples sa = curve_samples(a, ds);
  ASSERT_EQ(sa.values.size(), 5u);
  EXPECT_EQ(sa.values[2], 6.0);  // calibrated, as the curve shows it
  // Comparing addresses, not contents, pins that the times are a view of the session's own
  // storage. The dataset must therefore outlive the samples.
  EXPECT_EQ(sa.times.data(), ds.time.data());
  const CurveSamples sb = curve_samples(instr_curve(ds, 1), ds);
  EXPECT_EQ(sb.times.data(), ds.channels[1].time->data());
  // 2.5 s lies 2.25 s from the first own time and 1.25 s from the second, hence 8.
  EXPECT_EQ(value_at_cursor(instr_curve(ds, 1), ds, 2.5), 8.0);

  // A channel that is gone: its displayed values, if any, on the session's times.
  PlotCurve gone = a;
  // Only the index changes; the copy still holds the displayed values of channel "a", so 4 s reads
  // 5 × 2 = 10 below.
  gone.channel = 9;
  const CurveSamples sg = curve_samples(gone, ds);
  EXPECT_EQ(sg.times.data(), ds.time.data());
  EXPECT_EQ(sg.values.size(), 5u);
  EXPECT_EQ(value_at_cursor(gone, ds, 4.0), 10.0);
  gone.display_values.reset();
  EXPECT_TRUE(curve_samples(gone, ds).values.empty());
  EXPECT_TRUE(std::isnan(value_at_cursor(gone, ds, 4.0)));
}

TEST(InstrumentSamples, ValuesShorterThanTheTimeBaseReadNaNBeyondTheirEnd) {
  const Dataset ds = testing::session_of(6, 1.0, {{"v", {1, 2, 3}}});
  PlotCurve c;
  c.channel = 0;
  // Filled by hand instead of refreshed, with numbers unlike the raw 1, 2, 3, so the reads prove
  // that the displayed values are used.
  auto shown = std::make_shared<DisplayedValues>();
  shown->values = {4, 5, 6};
  c.display_values = shown;
  EXPECT_EQ(value_at_cursor(c, ds, 2.0), 6.0);
  // The nearest time is sought among all six, giving index 3, which has no value. The last value
  // is not held: 99 s lands on index 5 and is NaN too.
  EXPECT_TRUE(std::isnan(value_at_cursor(c, ds, 3.0)));
  EXPECT_TRUE(std::isnan(value_at_cursor(c, ds, 99.0)));
}

TEST(InstrumentLabel, TrimmedUnitInBracketsOrTheNameAlone) {
  Dataset ds = testing::session_of(
      2, 1.0, {{"acc_y", {0, 1}}, {"p_brake", {0, 1}}, {"blank", {0, 1}}, {"raw", {0, 1}}});
  // Factor 1 and offset 0 leave the values alone; only the unit matters here.
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "g"};
  ds.channels[1].cal = ChannelCal{1.0, 0.0, "  bar \t"};
  ds.channels[2].cal = ChannelCal{1.0, 0.0, "   "};
  EXPECT_EQ(channel_label(ds, 0), "acc_y [g]");
  EXPECT_EQ(channel_label(ds, 1), "p_brake [bar]");
  EXPECT_EQ(channel_label(ds, 2), "blank");
  EXPECT_EQ(channel_label(ds, 3), "raw");
  // Index 4 is one past the last channel and gives an empty label.
  EXPECT_EQ(channel_label(ds, 4), "");
}

TEST(InstrumentRange, FixedBoundsFiniteRangeAndFlatChannels) {
  const Dataset ds = testing::session_of(
      6, 1.0,
      {{"span", {-2, 0, 2, 1, 0, -1}},
       {"flat100", {100, 100, 100, 100, 100, 100}},
       {"flat3", {3, kInstrNaN, 3, 3, 3, 3}},
       {"flat0", {0, 0, 0, 0, 0, 0}},
       {"flat_neg", {-40, -40, -40, -40, -40, -40}},
       {"nothing", {kInstrNaN, kInstrNaN, kInstrNaN, kInstrNaN, kInstrNaN, kInstrNaN}},
       // Spans exactly 0 to 1 and starts on its own mean: a range, not a flat channel.
       {"unit_span", {0.3, 0, 1, 0.2, 0, 0.3}}});
  struct Case {
    const char* what;
    std::size_t channel;
    CurveYMode mode;
    double lo, hi;
  };
  const CurveYMode autofull = CurveYModeAutoFull{};
  // The half width is the larger of 5 % of the magnitude and 0.5: 100 gives ± 5, 3 gives 0.15 and
  // so ± 0.5, −40 gives ± 2. Equal or reversed fixed bounds are centred on the first one, so 8 and
  // 2 give 7.5 to 8.5. A fixed bound that is not finite falls back to 0 to 1.
  const Case cases[] = {
      {"finite range", 0, autofull, -2, 2},
      {"visible mode reads the full range", 0, CurveYModeAutoVisible{}, -2, 2},
      {"fixed bounds", 0, CurveYModeFixed{-10, 30}, -10, 30},
      {"fixed 5 5", 0, CurveYModeFixed{5, 5}, 4.5, 5.5},
      {"fixed 100 100", 0, CurveYModeFixed{100, 100}, 95, 105},
      {"fixed 3 3", 0, CurveYModeFixed{3, 3}, 2.5, 3.5},
      {"fixed upside down", 0, CurveYModeFixed{8, 2}, 7.5, 8.5},
      {"fixed NaN bound", 0, CurveYModeFixed{kInstrNaN, 4}, 0, 1},
      {"fixed infinite bound", 0, CurveYModeFixed{0, kInstrInf}, 0, 1},
      // A flat channel shows its value, ± max(5 %, 0.5), not the curve's (0, 1).
      {"flat at 100", 1, autofull, 95, 105},
      {"flat at 3 with a gap", 2, autofull, 2.5, 3.5},
      {"flat at 0", 3, autofull, -0.5, 0.5},
      {"flat below zero", 4, autofull, -42, -38},
      {"fixed wins over flat", 1, CurveYModeFixed{0, 200}, 0, 200},
      {"no finite value", 5, autofull, 0, 1},
      {"range of exactly 0 to 1", 6, autofull, 0, 1},
  };
  for (const Case& k : cases) {
    PlotCurve c = instr_curve(ds, k.channel);
    // Set after the cache was filled: the range follows the mode without another refresh.
    c.y_mode = k.mode;
    const auto [lo, hi] = instrument_range(c, ds);
    EXPECT_DOUBLE_EQ(lo, k.lo) << k.what;
    EXPECT_DOUBLE_EQ(hi, k.hi) << k.what;
  }
}

TEST(InstrumentRange, FlatValueFollowsTheDisplayedValues) {
  // Calibrated, a flat raw 50 shows 100: the range is centred on what the curve shows.
  Dataset ds = testing::session_of(4, 1.0, {{"c", {50, 50, 50, 50}}});
  // Centred on the raw 50 the range would be 47.5 to 52.5.
  ds.channels[0].cal = ChannelCal{2.0, 0.0, "kPa"};
  const auto [lo, hi] = instrument_range(instr_curve(ds, 0), ds);
  EXPECT_DOUBLE_EQ(lo, 95.0);
  EXPECT_DOUBLE_EQ(hi, 105.0);
}

TEST(InstrumentNumbers, ThreeDecimalsDashAndUnit) {
  struct Case {
    double v;
    const char* three;
    const char* text;
  };
  // The two functions differ only for NaN in this table: three_decimals spells it out, value_text
  // writes a dash.
  for (const Case k : {Case{12.3456, "12.346", "12.346"}, Case{0.5, "0.500", "0.500"},
                       Case{-1.25, "-1.250", "-1.250"}, Case{0.0, "0.000", "0.000"},
                       Case{kInstrNaN, "NaN", "—"}}) {
    EXPECT_EQ(three_decimals(k.v), k.three) << k.v;
    EXPECT_EQ(value_text(k.v), k.text) << k.v;
  }
  EXPECT_EQ(value_text(kInstrInf), "—");
  EXPECT_EQ(value_text(-kInstrInf), "—");
  EXPECT_EQ(value_with_unit(1.5, "bar"), "1.500 bar");
  EXPECT_EQ(value_with_unit(1.5, ""), "1.500");
  // Without a finite value the unit is dropped as well, leaving the dash alone.
  EXPECT_EQ(value_with_unit(kInstrNaN, "bar"), "—");
}

TEST(InstrumentNumbers, FrenchCommaAndMinusWhenPainted) {
  const ScopedLang fr{Lang::Fr};
  EXPECT_EQ(localize_numbers(value_text(0.5)), "0,500");
  // French painting changes both the decimal point and the hyphen, which becomes a true minus
  // sign; the dash for a missing value must come through untouched.
  EXPECT_EQ(localize_numbers(value_text(-1.25)), "−1,250");
  EXPECT_EQ(localize_numbers(value_text(kInstrNaN)), "—");
  const ScopedLang en{Lang::En};
  EXPECT_EQ(localize_numbers(value_text(-1.25)), "-1.250");
}

TEST(InstrumentNumbers, ScaleDecimalsFollowTheStep) {
  struct Case {
    double step;
    int want;
  };
  // Just enough decimals to write the step: 0.05 needs two. The count stops at 6, so 1e-9 does not
  // ask for nine.
  for (const Case k : {Case{1, 0}, Case{5, 0}, Case{1000, 0}, Case{0.5, 1}, Case{0.2, 1},
                       Case{0.1, 1}, Case{0.05, 2}, Case{0.001, 3}, Case{1e-9, 6}}) {
    EXPECT_EQ(scale_decimals(k.step), k.want) << k.step;
  }
}

}  // namespace
}  // namespace vexo
