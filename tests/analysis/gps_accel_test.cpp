// GPS accelerations and slope on generated circles, ramps and straights whose loads are known
// in closed form, a real circuit session, and the local slope's one-pass sums against the
// direct two-pass ones.

#include "analysis/gps_accel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "data/csv_import.h"
#include "testing/samples_compare.h"

namespace vexo {
namespace {

constexpr double kGpsAccG = 9.80665;
constexpr double kGpsAccMetresPerDegree = 111320.0;
constexpr double kGpsAccLat0 = 45.0;
constexpr double kGpsAccLng0 = 7.0;
const double kGpsAccNan = std::numeric_limits<double>::quiet_NaN();

// A track in local metres turned into fixes around (45°N, 7°E), one per stamp.
struct GpsAccTrack {
  std::vector<double> t, x, y, z, speed_kmh;
};

Dataset gpsacc_dataset(const GpsAccTrack& track, const std::string& prefix = "",
                       bool with_speed = false, bool with_alt = false) {
  Dataset ds;
  ds.time = to_samples(track.t);
  Channel lat{.name = prefix + "gps_lat"};
  Channel lng{.name = prefix + "gps_lng"};
  const double east_scale = kGpsAccMetresPerDegree * std::cos(kGpsAccLat0 * M_PI / 180.0);
  for (std::size_t i = 0; i < track.t.size(); ++i) {
    lat.values.push_back(kGpsAccLat0 + track.y[i] / kGpsAccMetresPerDegree);
    lng.values.push_back(kGpsAccLng0 + track.x[i] / east_scale);
  }
  ds.channels.push_back(lat);
  ds.channels.push_back(lng);
  if (with_speed)
    ds.channels.push_back(
        Channel{.name = prefix + "gps_speed_kmh", .values = to_samples(track.speed_kmh)});
  if (with_alt)
    ds.channels.push_back(Channel{.name = prefix + "gps_alt", .values = to_samples(track.z)});
  return ds;
}

// Constant speed v on a circle of radius r, counter-clockwise when `left`.
GpsAccTrack gpsacc_circle(double r, double v, bool left, double seconds = 30.0, double hz = 10.0) {
  GpsAccTrack track;
  for (double i = 0; i <= seconds * hz; ++i) {
    const double t = i / hz;
    const double angle = (left ? 1.0 : -1.0) * v * t / r;
    track.t.push_back(t);
    track.x.push_back(r * std::sin(angle));
    track.y.push_back(r - r * std::cos(angle));
    track.z.push_back(0.0);
    track.speed_kmh.push_back(v * 3.6);
  }
  return track;
}

// A straight heading north-east: distance s(t) = v0 t + a t² / 2, altitude grade × s.
GpsAccTrack gpsacc_straight(double v0, double accel, double grade, double seconds = 20.0,
                            double hz = 10.0) {
  GpsAccTrack track;
  for (double i = 0; i <= seconds * hz; ++i) {
    const double t = i / hz;
    const double s = v0 * t + 0.5 * accel * t * t;
    track.t.push_back(t);
    track.x.push_back(s * M_SQRT1_2);
    track.y.push_back(s * M_SQRT1_2);
    track.z.push_back(300.0 + grade * s);
    track.speed_kmh.push_back((v0 + accel * t) * 3.6);
  }
  return track;
}

// Samples of the result away from both ends of the path, where the windows are whole.
template <typename F>
void gpsacc_for_inner(const GpsAccelResult& r, double margin_s, F check) {
  for (std::size_t k = 0; k < r.times.size(); ++k) {
    if (r.times[k] < r.times.front() + margin_s || r.times[k] > r.times.back() - margin_s) {
      continue;
    }
    check(k);
  }
}

TEST(GpsAccelerations, SteadyCircleGivesTheLateralLoadWithItsTurningSign) {
  // 20 m/s on 50 m: v² / (r g) ≈ 0.816 g, positive turning left; from the distance alone
  // (no speed channel) and from a speed channel.
  for (const bool left : {true, false}) {
    for (const bool with_speed : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "left " << left << " speed channel " << with_speed);
      const auto r = compute_gps_accelerations(
          gpsacc_dataset(gpsacc_circle(50.0, 20.0, left), "", with_speed));
      ASSERT_TRUE(r);
      ASSERT_EQ(r->a_lat_g.size(), r->times.size());
      ASSERT_EQ(r->a_long_g.size(), r->times.size());
      ASSERT_EQ(r->slope_pct.size(), r->times.size());
      EXPECT_FALSE(r->altitude_channel);
      const double want = (left ? 1.0 : -1.0) * 400.0 / (50.0 * kGpsAccG);
      EXPECT_NEAR(want, left ? 0.816 : -0.816, 5e-4);
      int inner = 0;
      gpsacc_for_inner(*r, 2.0, [&](std::size_t k) {
        EXPECT_NEAR(r->a_lat_g[k], want, 0.005) << k;
        EXPECT_NEAR(r->a_long_g[k], 0.0, 1e-3) << k;
        EXPECT_EQ(r->slope_pct[k], 0.0);
        ++inner;
      });
      EXPECT_GT(inner, 200);
    }
  }
}

TEST(GpsAccelerations, RampCarriesTheGravityComponentAndTheSlope) {
  // Constant horizontal speed up a 10 % grade: 10 % slope and sin(atan 0.1) ≈ 0.0995 g, as an
  // accelerometer would read; down the grade the signs turn.
  for (const double grade : {0.1, -0.1}) {
    SCOPED_TRACE(grade);
    const auto r = compute_gps_accelerations(
        gpsacc_dataset(gpsacc_straight(20.0, 0.0, grade), "", true, true));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->altitude_channel, "gps_alt");
    const double want = std::sin(std::atan(grade));
    EXPECT_NEAR(std::abs(want), 0.0995, 1e-4);
    gpsacc_for_inner(*r, 2.0, [&](std::size_t k) {
      EXPECT_NEAR(r->slope_pct[k], grade * 100.0, 1e-6) << k;
      EXPECT_NEAR(r->a_long_g[k], want, 1e-6) << k;
      EXPECT_NEAR(r->a_lat_g[k], 0.0, 1e-6) << k;
    });
  }
}

TEST(GpsAccelerations, FlatAccelerationWithoutAltitudeIsThePlainSpeedDerivative) {
  for (const bool with_speed : {true, false}) {
    SCOPED_TRACE(with_speed);
    const auto r = compute_gps_accelerations(
        gpsacc_dataset(gpsacc_straight(10.0, 2.0, 0.0), "", with_speed, false));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->altitude_channel);
    gpsacc_for_inner(*r, 1.0, [&](std::size_t k) {
      EXPECT_NEAR(r->a_long_g[k], 2.0 / kGpsAccG, 1e-4) << k;
      EXPECT_NEAR(r->a_lat_g[k], 0.0, 1e-6) << k;
      EXPECT_EQ(r->slope_pct[k], 0.0);
    });
  }
}

TEST(GpsAccelerations, SteepStepsAreClampedAndUnusableAltitudeGivesZeroSlope) {
  for (const double step : {30.0, -30.0}) {
    auto track = gpsacc_straight(20.0, 0.0, 0.0);
    for (std::size_t i = track.z.size() / 2; i < track.z.size(); ++i) track.z[i] += step;
    const auto r = compute_gps_accelerations(gpsacc_dataset(track, "", true, true));
    ASSERT_TRUE(r);
    const auto [lo, hi] = std::minmax_element(r->slope_pct.begin(), r->slope_pct.end());
    EXPECT_EQ(step > 0 ? *hi : *lo, step > 0 ? 35.0 : -35.0);
    EXPECT_GE(*lo, -35.0);
    EXPECT_LE(*hi, 35.0);
  }
  // Found but not one value per time stamp: named, slope 0, no gravity term.
  auto ds = gpsacc_dataset(gpsacc_straight(20.0, 0.0, 0.1), "", true, true);
  ds.channels.back().values.pop_back();
  const auto r = compute_gps_accelerations(ds);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->altitude_channel, "gps_alt");
  EXPECT_EQ(*std::max_element(r->slope_pct.begin(), r->slope_pct.end()), 0.0);
  gpsacc_for_inner(*r, 1.0, [&](std::size_t k) { EXPECT_NEAR(r->a_long_g[k], 0.0, 1e-6); });
}

TEST(GpsAccelerations, AltitudeOfTheSameSourceFirstThenTheCommonNames) {
  const auto track = gpsacc_straight(20.0, 0.0, 0.1);
  Channel flat{.name = "gps_alt", .values = Samples(track.t.size(), 100.0)};
  {  // the prefixed pair's own altitude wins over a plain one
    auto ds = gpsacc_dataset(track, "box:", true, true);
    ds.channels.push_back(flat);
    const auto r = compute_gps_accelerations(ds);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->altitude_channel, "box:gps_alt");
    EXPECT_NEAR(r->slope_pct[r->times.size() / 2], 10.0, 1e-6);
  }
  {
    auto ds = gpsacc_dataset(track, "box:", true, false);
    ds.channels.push_back(flat);
    const auto r = compute_gps_accelerations(ds);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->altitude_channel, "gps_alt");
    EXPECT_EQ(r->slope_pct[r->times.size() / 2], 0.0);
  }
  for (const char* name : {"height", "altitude"}) {
    auto ds = gpsacc_dataset(track, "", true, true);
    ds.channels.back().name = name;
    const auto r = compute_gps_accelerations(ds);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->altitude_channel, name);
    EXPECT_NEAR(r->slope_pct[r->times.size() / 2], 10.0, 1e-6);
  }
}

TEST(GpsAccelerations, NoUsablePath) {
  EXPECT_FALSE(compute_gps_accelerations(Dataset{}));
  auto no_time = gpsacc_dataset(gpsacc_straight(20.0, 0.0, 0.0));
  no_time.time.clear();
  EXPECT_FALSE(compute_gps_accelerations(no_time));
  // 45 m of track; then 8 fixes only, though 700 m long.
  EXPECT_FALSE(compute_gps_accelerations(gpsacc_dataset(gpsacc_straight(3.0, 0.0, 0.0, 15.0))));
  EXPECT_FALSE(
      compute_gps_accelerations(gpsacc_dataset(gpsacc_straight(100.0, 0.0, 0.0, 7.0, 1.0))));
  Dataset no_gps;
  no_gps.time = {0.0, 1.0, 2.0};
  EXPECT_FALSE(compute_gps_accelerations(no_gps));
}

TEST(GpsAccelerations, StoringTwiceReplacesTheThreeChannels) {
  auto ds = gpsacc_dataset(gpsacc_circle(50.0, 20.0, true));
  const std::size_t before = ds.channels.size();
  auto r = compute_gps_accelerations(ds);
  ASSERT_TRUE(r);
  store_gps_accel_channels(ds, *r);
  r->a_lat_g.assign(r->times.size(), 0.5);
  store_gps_accel_channels(ds, *r);
  ASSERT_EQ(ds.channels.size(), before + 3);
  const char* names[] = {"gps_a_long", "gps_a_lat", "gps_slope"};
  const char* units[] = {"g", "g", "%"};
  for (std::size_t c = 0; c < 3; ++c) {
    const Channel& ch = ds.channels[before + c];
    EXPECT_EQ(ch.name, names[c]);
    ASSERT_TRUE(ch.cal);
    EXPECT_EQ(ch.cal->unit, units[c]);
    EXPECT_EQ(ch.time, r->times);
  }
  EXPECT_EQ(ds.channels[before + 1].values, r->a_lat_g);
  EXPECT_EQ(ds.channels[before].values, r->a_long_g);
  EXPECT_EQ(ds.channels[before + 2].values, r->slope_pct);
}

TEST(GpsAccelerations, RealCircuitSessionIsPlausible) {
  const std::filesystem::path track = VEXO_FIXTURES_DIR "/gps_accel_realdata/track.csv";
  if (!std::filesystem::exists(track)) {
    GTEST_SKIP() << "no real sample session (" << VEXO_REALDATA_DIR << ")";
  }
  auto ds = import_csv(track);
  ASSERT_TRUE(ds.ok()) << ds.error();
  const auto r = compute_gps_accelerations(*ds);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->altitude_channel, "gps_alt");
  ASSERT_GT(r->times.size(), 7000u);
  // The speed channel makes the longitudinal load smooth. The lateral one comes from the
  // path's curvature, and this logger app draws straight lines between fixes a second apart:
  // the corners of those lines read as brief spikes, while most of the lap stays within what
  // a car on its tyres can do.
  std::vector<double> lateral;
  for (std::size_t k = 0; k < r->times.size(); ++k) {
    ASSERT_TRUE(std::isfinite(r->a_long_g[k])) << k;
    EXPECT_LT(std::abs(r->a_long_g[k]), 3.0) << k;
    EXPECT_LE(std::abs(r->slope_pct[k]), 35.0);
    ASSERT_TRUE(std::isfinite(r->a_lat_g[k])) << k;
    lateral.push_back(std::abs(r->a_lat_g[k]));
  }
  std::sort(lateral.begin(), lateral.end());
  EXPECT_LT(lateral[lateral.size() / 2], 0.5);
  EXPECT_LT(lateral[lateral.size() * 9 / 10], 3.0);
  std::vector<double> slope(r->slope_pct);
  std::sort(slope.begin(), slope.end());
  EXPECT_LT(std::abs(slope[slope.size() / 2]), 2.0);
}

// [SECTION] windowed_slope

// The literal form in long double: the window bounds walked as the one-pass form walks them,
// then the means and the centred sums over the window's finite samples.
std::vector<double> gpsacc_direct_slope(const std::vector<double>& x, const std::vector<double>& y,
                                        double h) {
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<double> out(n, kGpsAccNan);
  std::size_t lo = 0, hi = 0;
  for (std::size_t i = 0; i < n; ++i) {
    while (lo < n && x[i] - h > x[lo]) ++lo;
    while (hi + 1 < n && x[hi + 1] <= x[i] + h) ++hi;
    if (lo > hi) continue;
    long double sx = 0, sy = 0;
    std::size_t m = 0;
    for (std::size_t l = lo; l <= hi; ++l) {
      if (!std::isfinite(y[l])) continue;
      sx += x[l];
      sy += y[l];
      ++m;
    }
    if (m < 2) continue;
    const long double mx = sx / m, my = sy / m;
    long double sxy = 0, sxx = 0;
    for (std::size_t l = lo; l <= hi; ++l) {
      if (!std::isfinite(y[l])) continue;
      sxy += (x[l] - mx) * (y[l] - my);
      sxx += (x[l] - mx) * (x[l] - mx);
    }
    if (sxx > 1e-12L) out[i] = static_cast<double>(sxy / sxx);
  }
  return out;
}

TEST(WindowedSlope, SmallCases) {
  struct Case {
    const char* what;
    std::vector<double> x, y;
    double h;
    std::vector<double> want;
  };
  const double nan = kGpsAccNan;
  const Case cases[] = {
      {"empty", {}, {}, 1.0, {}},
      {"shorter y", {0, 1, 2, 3}, {1, 3, 5}, 1.0, {2, 2, 2}},
      {"line", {0, 1, 2, 3, 4}, {1, 4, 7, 10, 13}, 1.5, {3, 3, 3, 3, 3}},
      {"one finite y in reach", {0, 1, 2, 10, 11}, {5, nan, 6, 1, 1}, 1.0, {nan, 0.5, nan, 0, 0}},
      {"equal x", {2, 2, 2, 5, 5}, {1, 2, 3, 4, 5}, 0.5, {nan, nan, nan, nan, nan}},
      {"missing y skipped", {0, 1, 2, 3}, {0, INFINITY, 4, 6}, 2.0, {2, 2, 2, 2}},
      {"negative half-width", {0, 1, 2}, {0, 1, 2}, -1.0, {nan, nan, nan}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = windowed_slope(c.x, c.y, c.h);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (std::isnan(c.want[i])) {
        EXPECT_TRUE(std::isnan(got[i])) << i << " " << got[i];
      } else {
        EXPECT_NEAR(got[i], c.want[i], 1e-12) << i;
      }
    }
  }
}

TEST(WindowedSlope, OnePassMatchesTheDirectSumsOnLongSeriesWithLargeOffsets) {
  // GPS times near 1.7e9 s (steps with repeats, gaps wider than a window) against a speed,
  // and distances up to 2e6 m against an altitude with a large offset: the sums of x² alone
  // would lose every digit of the window's spread.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Series {
    const char* what;
    std::vector<double> x, y;
    double h;
  };
  std::vector<Series> all;
  {
    Series s{"epoch times", {}, {}, 0.25};
    double t = 1.7e9;
    for (int i = 0; i < 300000; ++i) {
      const double u = unit(rng);
      t += u < 0.03 ? 0.0 : (u < 0.031 ? 2.0 : 0.05);
      s.x.push_back(t);
      const double y = 30.0 + 10.0 * std::sin(i * 0.001) + 0.1 * unit(rng);
      s.y.push_back(unit(rng) < 0.02 ? kGpsAccNan : y);
    }
    all.push_back(std::move(s));
  }
  {
    Series s{"distances", {}, {}, 15.0};
    double d = 0.0;
    for (int i = 0; i < 200000; ++i) {
      d += (i / 1000) % 7 == 3 ? 0.0 : 0.5 + 10.0 * unit(rng);  // stops with equal distances
      s.x.push_back(d);
      s.y.push_back(1.0e4 + 0.05 * d + std::sin(d * 0.01) + 0.01 * unit(rng));
    }
    for (int i = 50000; i < 50500; ++i) s.y[i] = kGpsAccNan;
    all.push_back(std::move(s));
  }
  for (const Series& s : all) {
    SCOPED_TRACE(s.what);
    const auto got = windowed_slope(s.x, s.y, s.h);
    const auto want = gpsacc_direct_slope(s.x, s.y, s.h);
    ASSERT_EQ(got.size(), want.size());
    std::size_t finite = 0, mismatches = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const bool agree = std::isnan(want[i])
                             ? std::isnan(got[i])
                             : std::abs(got[i] - want[i]) <= 1e-9 * (std::abs(want[i]) + 1.0);
      if (!agree && mismatches++ < 5) ADD_FAILURE() << i << ": " << got[i] << " vs " << want[i];
      finite += std::isfinite(want[i]) ? 1 : 0;
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(finite, got.size() / 2);
    EXPECT_LT(finite, got.size());  // the gaps and stops do leave windows without a slope
  }
}

TEST(WindowedSlope, TightClusterFarFromWhereTheSumsWereTaken) {
  // The sums are taken about the first sample of the window they were rebuilt for (x = −0.3,
  // at the window of x = 0.6, whose own value is missing); the windows of the cluster near
  // 1.5 then hold only the cluster, a micrometre wide, 1.8 away from that point.
  std::vector<double> x{-1.2, -0.3, 0.6};
  std::vector<double> y{0.0, 0.0, kGpsAccNan};
  for (int k = 0; k < 10; ++k) {
    x.push_back(1.5 + k * 1e-6);
    y.push_back(3.7 * x.back() + 1.0 + (k % 3) * 1e-7);
  }
  const auto got = windowed_slope(x, y, 1.0);
  const auto want = gpsacc_direct_slope(x, y, 1.0);
  for (std::size_t i = 3; i < x.size(); ++i) {
    EXPECT_NEAR(want[i], 3.7018, 1e-4) << i;
    EXPECT_NEAR(got[i], want[i], 1e-9) << i;  // the running sums alone are off by 1.5e-4
  }
}

// [SECTION] channel_on_time_base

TEST(ChannelOnTimeBase, CalibratedResampledAndRefused) {
  Dataset ds;
  ds.time = {0.0, 1.0, 2.0, 3.0};
  ds.channels.push_back(Channel{.name = "src:temp",
                                .values = {10.0, 20.0, 30.0, 40.0},
                                .cal = ChannelCal{.scale = 2.0, .offset = 1.0, .unit = "C"},
                                .filter = FilterLowPass{0.1}});  // the filter is not applied
  ds.channels.push_back(Channel{.name = "own", .values = {0.0, 10.0}, .time = Samples{1.0, 2.0}});
  ds.channels.push_back(Channel{.name = "short", .values = {1.0, 2.0, 3.0}});
  ds.channels.push_back(Channel{.name = "single", .values = {1.0}, .time = Samples{1.0}});
  ds.channels.push_back(Channel{.name = "empty"});

  const std::vector<double> targets{-1.0, 0.5, 3.0, 3.5};
  const auto temp = channel_on_time_base(ds, "temp", targets, 0.5);  // by its base name
  ASSERT_TRUE(temp);
  ASSERT_EQ(temp->size(), 4u);
  EXPECT_TRUE(std::isnan((*temp)[0]));
  EXPECT_DOUBLE_EQ((*temp)[1], (15.0 * 2.0 + 1.0) * 0.5);
  EXPECT_DOUBLE_EQ((*temp)[2], (40.0 * 2.0 + 1.0) * 0.5);
  EXPECT_TRUE(std::isnan((*temp)[3]));

  const auto own = channel_on_time_base(ds, "own", std::vector<double>{1.5, 2.0}, 1.0);
  ASSERT_TRUE(own);
  EXPECT_EQ(*own, (std::vector<double>{5.0, 10.0}));

  for (const char* name : {"short", "single", "empty", "missing"}) {
    EXPECT_FALSE(channel_on_time_base(ds, name, targets, 1.0)) << name;
  }
}

}  // namespace
}  // namespace vexo
