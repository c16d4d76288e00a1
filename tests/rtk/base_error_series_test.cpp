// The base's error series: reference choice, the inconsistency switch, the outlier mask,
// the two smoothing passes and the coverage note.

#include "rtk/base_error_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo::rtk {
namespace {

// On the equator at longitude 0 the local axes are ECEF's own: east = y, north = z, up = x,
// so errors written in metres come back exactly.
const Ecef kEquatorBase = {kWgs84A, 0, 0};

struct EnuError {
  double east = 0;
  double north = 0;
  double up = 0;
};

SppSolution error_solution_at(double gps_time, EnuError e, std::uint64_t sats = 8, double rms = 1) {
  return {gps_time, kWgs84A + e.up, e.east, e.north, sats, rms};
}

// `count` solutions every `step` seconds from `first` (GPS time), all with the same error.
std::vector<SppSolution> steady_error_solutions(double first, double step, int count, EnuError e) {
  std::vector<SppSolution> out;
  for (int k = 0; k < count; ++k) out.push_back(error_solution_at(first + step * k, e));
  return out;
}

TEST(BaseErrorSeriesHelpers, MediansStdDevAndEnu) {
  const std::vector<double> four = {4, 1, 3, 2};
  EXPECT_EQ(median_of(four), 3);  // the upper of the two middle values
  EXPECT_TRUE(std::isnan(median_of({})));
  const std::vector<double> with_nan = {1, std::nan(""), 2};
  EXPECT_EQ(median_of(with_nan), 2);  // NaN sorts last
  EXPECT_DOUBLE_EQ(population_std_dev(four), std::sqrt(1.25));
  EXPECT_TRUE(std::isnan(population_std_dev({})));

  const double quarter = std::numbers::pi / 2;
  const Enu at_lon90 = ecef_delta_to_enu({1, 2, 3}, 0, quarter);
  EXPECT_NEAR(at_lon90.east, -1, 1e-12);
  EXPECT_NEAR(at_lon90.north, 3, 1e-12);
  EXPECT_NEAR(at_lon90.up, 2, 1e-12);
  const Enu at_pole = ecef_delta_to_enu({1, 2, 3}, quarter, 0);
  EXPECT_NEAR(at_pole.north, -1, 1e-12);
  EXPECT_NEAR(at_pole.up, 3, 1e-12);
}

TEST(BaseErrorSeriesHelpers, DecimalYearUsesTheUtcDateOnly) {
  struct Case {
    double t;
    double year;
  };
  const Case cases[] = {
      {1112400000, 2005 + 91 / 365.25},            // 2005-04-02 00:00
      {1112400000 + 86399.9, 2005 + 91 / 365.25},  // the time of day is not used
      {0, 1970},
      {-1, 1969 + 364 / 365.25},  // floor division: 1969-12-31
      {std::nan(""), 1970},
      {1e300, 1970},  // no such date
      {-1e300, 1970},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(decimal_year(c.t), c.year) << c.t;
}

TEST(BaseErrorSeriesHelpers, MaskLimitsAreStrict) {
  struct Case {
    EnuError e;
    std::uint64_t sats;
    double rms;
    bool kept;
  };
  const Case cases[] = {
      {{11.99, -11.99, 19.99}, 5, 7.99, true},
      {{12.0, 0, 0}, 8, 1, false},
      {{-12.0, 0, 0}, 8, 1, false},
      {{0, 12.0, 0}, 8, 1, false},
      {{0, 0, -20.0}, 8, 1, false},
      {{0, 0, 0}, 4, 1, false},
      {{0, 0, 0}, 8, 8.0, false},
      {{std::nan(""), 0, 0}, 8, 1, false},
      {{0, 0, 0}, 8, std::nan(""), false},
  };
  for (const Case& c : cases) {
    const std::vector<SppSolution> one = {error_solution_at(0, c.e, c.sats, c.rms)};
    const std::vector<double> e = {c.e.east};
    const std::vector<double> n = {c.e.north};
    const std::vector<double> u = {c.e.up};
    EXPECT_EQ(valid_solution_mask(one, e, n, u), std::vector<bool>{c.kept})
        << c.e.east << " " << c.e.north << " " << c.e.up << " " << c.sats << " " << c.rms;
  }
}

TEST(BaseErrorSeriesHelpers, SmoothingWindowsIncludeBothBounds) {
  // Every 10 s with a 40 s window: medians over ±20 s (up to 5 values), means over ±10 s (up
  // to 3 medians). Medians 2, 3, 3, 4, 4.
  const std::vector<double> t = {0, 10, 20, 30, 40};
  const std::vector<double> v = {1, 2, 3, 4, 5};
  const std::vector<double> out = smooth_error_series(t, v, 40);
  const std::vector<double> expected = {2.5, 8.0 / 3, 10.0 / 3, 11.0 / 3, 4};
  ASSERT_EQ(out.size(), expected.size());
  for (std::size_t k = 0; k < out.size(); ++k) EXPECT_DOUBLE_EQ(out[k], expected[k]) << k;

  // A lone spike is the median pass's to remove.
  const std::vector<double> spike = {0, 0, 9, 0, 0};
  for (double x : smooth_error_series(t, spike, 40)) EXPECT_EQ(x, 0);
}

TEST(BaseErrorSeries, SmoothingIsClampedTo10To900Seconds) {
  std::vector<SppSolution> sols;
  std::vector<double> t;
  std::vector<double> east;
  for (int k = 0; k < 1200; ++k) {  // every second, longer than the widest window
    const double e = 5 * std::sin(k * 0.7) + 0.002 * k;
    sols.push_back(error_solution_at(1000 + k, {e, 0, 0}));
    t.push_back(1000 + k);
    east.push_back(e);
  }
  struct Case {
    double asked;
    double used;
    double not_used;
  };
  for (const Case& c : {Case{5, 10, 5}, Case{1000, 900, 1000}}) {
    std::vector<std::string> notes;
    const auto r = base_error_series(sols, kEquatorBase, true, c.asked, 982, 2181, notes);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->east, smooth_error_series(t, east, c.used)) << c.asked;
    EXPECT_NE(r->east, smooth_error_series(t, east, c.not_used)) << c.asked;
  }
}

TEST(BaseErrorSeries, InconsistentOfficialPositionSwitchesToRelative) {
  ScopedLang lang(Lang::En);
  const char* kNote = "Official coordinates inconsistent with observations: relative correction.";
  struct Case {
    EnuError median;
    bool absolute;
    std::uint64_t kept;  // of 11 at the median error and 5 with 3 m more east
  };
  const Case cases[] = {
      {{10, 10, 5}, true, 11},   // length 15: kept, the 13 m east errors dropped
      {{10, 10, 6}, false, 16},  // over 15: the mask sees the median-removed errors
  };
  for (const Case& c : cases) {
    std::vector<SppSolution> sols = steady_error_solutions(1000, 10, 11, c.median);
    const EnuError more_east = {c.median.east + 3, c.median.north, c.median.up};
    for (int k = 0; k < 5; ++k) sols.push_back(error_solution_at(1110 + 10.0 * k, more_east));
    std::vector<std::string> notes;
    const auto r = base_error_series(sols, kEquatorBase, true, 30, 982, 1132, notes);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->absolute, c.absolute);
    EXPECT_EQ(r->valid_count, c.kept);
    EXPECT_EQ(notes, c.absolute ? std::vector<std::string>{} : std::vector<std::string>{kNote});
    if (c.absolute) {
      EXPECT_DOUBLE_EQ(r->mean_east, 10);
      EXPECT_DOUBLE_EQ(r->mean_up, 5);
    } else {
      // The median removed: 11 solutions at 0 east, then 5 at +3.
      EXPECT_EQ(r->east.front(), 0);
      EXPECT_EQ(r->east.back(), 3);
      EXPECT_GT(r->std_east, 1);
    }
  }
}

TEST(BaseErrorSeries, ReferenceModesAndTheirNotes) {
  ScopedLang lang(Lang::En);
  // Relative: against the solutions' own median, whatever their offset from the base.
  const std::vector<SppSolution> sols = steady_error_solutions(1000, 10, 20, {3, -2, 1});
  struct Case {
    std::optional<Ecef> reference;
    bool wanted;
    bool absolute;
    double mean_east;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {kEquatorBase, true, true, 3, {}},
      {kEquatorBase, false, false, 0, {}},  // relative asked: the reference is not used
      {std::nullopt,
       true,
       false,
       0,
       {"No official coordinates: relative correction (drift only)."}},
      {std::nullopt, false, false, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> notes;
    const auto r = base_error_series(sols, c.reference, c.wanted, 30, 982, 1172, notes);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->absolute, c.absolute);
    EXPECT_NEAR(r->mean_east, c.mean_east, 1e-9);
    EXPECT_EQ(notes, c.notes);
    EXPECT_EQ(r->times.front(), 982);  // back on UTC
    EXPECT_EQ(r->times.size(), 20u);
  }
}

TEST(BaseErrorSeries, NeedsTenKeptSolutions) {
  ScopedLang lang(Lang::En);
  for (int good : {9, 10}) {
    std::vector<SppSolution> sols = steady_error_solutions(1000, 10, good, {1, 1, 1});
    for (int k = 0; k < 300; ++k) sols.push_back(error_solution_at(2000 + k, {1, 1, 1}, 8, 9.0));
    std::vector<std::string> notes;
    const auto r = base_error_series(sols, kEquatorBase, true, 30, 982, 2300, notes);
    if (good == 10) {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(r->valid_count, 10u);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), "Base error too scattered (outliers).");
      lang.set(Lang::Fr);
      EXPECT_EQ(base_error_series(sols, kEquatorBase, true, 30, 982, 2300, notes).error(),
                "Erreur de base trop dispersée (aberrants).");
    }
  }
}

TEST(BaseErrorSeries, CoverageNoteAfterSixtySecondsMissing) {
  ScopedLang lang(Lang::En);
  struct Case {
    double first_utc;  // of the base solutions, every second up to 2000
    double start;      // the session's first and last sample
    double end;
    std::string note;  // empty: none
  };
  const Case cases[] = {
      {1050, 1000, 2000, ""},
      {1060, 1000, 2000, ""},
      {1061, 1000, 2000, "The base only covers part of the session (94 % )."},
      {1100, 1000, 2100, "The base only covers part of the session (82 % )."},
      {1100, 1000, 1000, "The base only covers part of the session (0 % )."},  // 1 s divisor
  };
  for (const Case& c : cases) {
    std::vector<SppSolution> sols;
    for (double t = c.first_utc; t <= 2000; t += 1) sols.push_back(error_solution_at(t + 18, {}));
    std::vector<std::string> notes;
    const auto r = base_error_series(sols, kEquatorBase, true, 30, c.start, c.end, notes);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(notes, c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note})
        << c.first_utc;
  }
  lang.set(Lang::Fr);
  std::vector<SppSolution> sols;
  for (double t = 1100; t <= 2000; t += 1) sols.push_back(error_solution_at(t + 18, {}));
  std::vector<std::string> notes;
  ASSERT_TRUE(base_error_series(sols, kEquatorBase, true, 30, 1000, 2000, notes));
  EXPECT_EQ(notes,
            std::vector<std::string>{"La base ne couvre qu'une partie de la session (90 % )."});
}

}  // namespace
}  // namespace vexo::rtk
