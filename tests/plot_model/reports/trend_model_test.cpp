// The lap trend's per-lap values, vertical scales, lap slots, hovered lap, label step and
// readout texts.

#include "plot_model/reports/trend_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// Checks the functions behind a per-lap trend plot with fixed numbers. One statistic is taken from
// each lap's curve summary, the finite results set the vertical scale, and laps are spread over
// equal slots, which also turn a pointer position back into a lap. The readout texts depend on the
// current language, so that test sets it first and switches it midway.
constexpr double kTrmNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TrendValues, EachStatisticOfALapAndNaNForALapWithoutData) {
  const LapCurveStats lap{-2.0, 6.5, 1.25, 40};
  const LapCurveStats single{3.0, 3.0, 3.0, 1};
  const LapCurveStats empty{kTrmNaN, kTrmNaN, kTrmNaN, 0};
  struct Case {
    TrendStat stat;
    double lap, single;
  };
  // Range is maximum minus minimum, 6.5 − (−2.0) = 8.5, so a lap of one sample gives 0.
  for (const Case& c : {Case{TrendStat::Max, 6.5, 3.0}, Case{TrendStat::Min, -2.0, 3.0},
                        Case{TrendStat::Avg, 1.25, 3.0}, Case{TrendStat::Range, 8.5, 0.0}}) {
    SCOPED_TRACE(static_cast<int>(c.stat));
    EXPECT_EQ(trend_value(lap, c.stat), c.lap);
    EXPECT_EQ(trend_value(single, c.stat), c.single);
    // NaN compares unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(trend_value(empty, c.stat)));
  }
  // The lap without data sits in the middle to show that it keeps its place: index i of the result
  // still belongs to lap i.
  const std::vector<LapCurveStats> laps{lap, empty, single};
  const std::vector<double> maxima = trend_values(laps, TrendStat::Max);
  ASSERT_EQ(maxima.size(), 3u);
  EXPECT_EQ(maxima[0], 6.5);
  EXPECT_TRUE(std::isnan(maxima[1]));
  EXPECT_EQ(maxima[2], 3.0);
}

TEST(TrendValues, RangeFromFiniteValuesWithAMarginAroundAConstant) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<double> values;
    TrendRange range;
  };
  // Without a finite value the range is 0 to 1. A constant gets 5% of its magnitude on each side,
  // but at least 0.5: 100 gives ±5, −40 gives ±2, while 0.2 and 0 fall back to ±0.5. Differing
  // values get no margin.
  const std::vector<Case> cases{
      {{}, {0.0, 1.0}},
      {{kTrmNaN, inf, -inf}, {0.0, 1.0}},
      {{100.0, 100.0, kTrmNaN, 100.0}, {95.0, 105.0}},
      {{0.2, 0.2}, {0.2 - 0.5, 0.2 + 0.5}},
      {{-40.0}, {-42.0, -38.0}},
      {{0.0}, {-0.5, 0.5}},
      {{3.0, kTrmNaN, -1.5, 7.25}, {-1.5, 7.25}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(trend_range(cases[i].values), cases[i].range) << i;
  }
}

TEST(TrendLayout, LapSlotsHoveredLapAndLabelStep) {
  // Two laps over 200 points from x = 10: slot middles at 60 and 160.
  EXPECT_FLOAT_EQ(trend_lap_x(10.0f, 200.0f, 0, 2), 60.0f);
  EXPECT_FLOAT_EQ(trend_lap_x(10.0f, 200.0f, 1, 2), 160.0f);
  struct Case {
    float x;
    std::size_t lap;
  };
  // The left half gives the first lap, the middle (a half, rounded away from zero) and the
  // right half the second; outside the plot the nearest end.
  for (const Case& c : {Case{10.0f, 0}, Case{109.0f, 0}, Case{110.0f, 1}, Case{111.0f, 1},
                        Case{210.0f, 1}, Case{-300.0f, 0}, Case{900.0f, 1}}) {
    EXPECT_EQ(trend_hovered_lap(c.x, 10.0f, 200.0f, 2), c.lap) << c.x;
  }
  // Slots are 300 / 30 = 10 points wide, so 55 is the middle of slot 5.
  EXPECT_EQ(trend_hovered_lap(55.0f, 0.0f, 300.0f, 30), 5u);
  // A plot of zero width has no slots to divide by and must still give a valid index, lap 0.
  EXPECT_EQ(trend_hovered_lap(50.0f, 0.0f, 0.0f, 30), 0u);

  // The expected steps equal laps / 12 rounded down, at least 1: 30 laps give 2, 36 give 3.
  for (const auto& [laps, step] : std::vector<std::pair<std::size_t, std::size_t>>{
           {2, 1}, {11, 1}, {12, 1}, {24, 2}, {25, 2}, {30, 2}, {36, 3}}) {
    EXPECT_EQ(trend_label_step(laps), step) << laps;
  }
}

TEST(TrendTexts, ReadoutTitleAndLinesInBothLanguages) {
  ScopedLang lang(Lang::Fr);
  // The lap is named as everywhere else: lap 3 of 5 is the strip's "2".
  EXPECT_EQ(trend_readout_title({1, 2.0, 14.345, true}, 5), "Lap 0  ·  12,345 s");
  // The time is end minus start: 193.4561 − 100 = 93.4561, shown to three decimals.
  EXPECT_EQ(trend_readout_title({3, 100.0, 193.4561, false}, 5), "Lap 2  ·  93,456 s");
  // Same lap number as the first case, but with the last field false it reads OUT instead of a
  // number.
  EXPECT_EQ(trend_readout_title({1, 0.0, 60.0, false}, 5), "OUT  ·  60,000 s");
  EXPECT_EQ(trend_readout_title({5, 0.0, 8.5, false}, 5), "IN  ·  8,500 s");
  EXPECT_EQ(trend_readout_line("speed [km/h]", TrendStat::Avg, 12.3454),
            "speed [km/h] moy = 12,345");
  // French output uses the minus sign U+2212, English the plain hyphen.
  EXPECT_EQ(trend_readout_line("t", TrendStat::Range, -0.5), "t étendue = \u22120,500");
  EXPECT_EQ(trend_readout_line("", TrendStat::Max, kTrmNaN), " max = NaN");
  lang.set(Lang::En);
  EXPECT_EQ(trend_readout_title({3, 100.0, 193.4561, false}, 5), "Lap 2  ·  93.456 s");
  EXPECT_EQ(trend_readout_line("speed [km/h]", TrendStat::Avg, 12.3454),
            "speed [km/h] avg = 12.345");
  EXPECT_EQ(trend_readout_line("t", TrendStat::Range, -0.5), "t range = -0.500");
  EXPECT_EQ(trend_readout_line("rpm", TrendStat::Min, 800.0), "rpm min = 800.000");
}

}  // namespace
}  // namespace vexo
