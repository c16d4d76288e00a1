// Corners from a lap's GPS path: the path built from the fixes, the curvature profile, the
// detection rules (thresholds, runs, merging, apex) on a generated lap of known corners and
// on profiles made to measure, and each corner's measures.

#include "analysis/corners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/circuit_testing.h"

namespace vexo {
namespace {

using testing::Bend;
using testing::Circuit;
using testing::circuit_session;
using testing::make_circuit;
using testing::named_channel;

constexpr double kCornersNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kCornersInf = std::numeric_limits<double>::infinity();

// [SECTION] Path

// Fixes driven north along a meridian, one per second, `gaps[i]` metres after fix i.
Dataset meridian_session(const std::vector<double>& gaps) {
  Dataset ds;
  std::vector<double> lat{45.0};
  for (double g : gaps) lat.push_back(lat.back() + g / 111320.0);
  for (std::size_t i = 0; i < lat.size(); ++i) ds.time.push_back(static_cast<double>(i));
  ds.channels.push_back(named_channel("gps_lat", lat));
  ds.channels.push_back(named_channel("gps_lng", std::vector<double>(lat.size(), 6.0)));
  return ds;
}

TEST(LapPath, NeedsEnoughDistinctFixesAndMoreThanFiftyMetres) {
  struct Case {
    const char* what;
    std::vector<double> gaps;  // metres between consecutive fixes
    bool has_path;
    std::size_t kept;
  };
  const Case cases[] = {
      {"8 fixes", std::vector<double>(7, 10.0), false, 0},
      {"9 fixes", std::vector<double>(8, 10.0), true, 9},
      {"9 fixes, one repeated", {10, 10, 0, 10, 10, 10, 10, 10}, true, 8},
      {"9 fixes, two repeated", {10, 0, 10, 0, 10, 10, 10, 10}, false, 0},
      {"9 fixes over 48 m", std::vector<double>(8, 6.0), false, 0},
      {"9 fixes over 56 m", std::vector<double>(8, 7.0), true, 9},
      {"a fix under 1 mm away is dropped", {10, 0.0005, 10, 10, 10, 10, 10, 10}, true, 8},
  };
  for (const Case& c : cases) {
    const Dataset ds = meridian_session(c.gaps);
    const auto path = build_lap_path(ds, 0.0, 100.0, "gps_lat", "gps_lng");
    ASSERT_EQ(path.has_value(), c.has_path) << c.what;
    if (!path) continue;
    EXPECT_EQ(path->s.size(), c.kept) << c.what;
    EXPECT_EQ(path->t.size(), c.kept) << c.what;
    EXPECT_EQ(path->s.front(), 0.0) << c.what;
    for (std::size_t i = 1; i < path->s.size(); ++i)
      EXPECT_GT(path->s[i], path->s[i - 1]) << c.what;
  }
}

TEST(LapPath, TakesTheFixesOfTheLapInLocalMetres) {
  // Twenty fixes 10 m apart, one a second; the lap [5, 15] holds fixes 5 … 15, ends included.
  const Dataset ds = meridian_session(std::vector<double>(19, 10.0));
  const auto path = build_lap_path(ds, 5.0, 15.0, "gps_lat", "gps_lng");
  ASSERT_TRUE(path);
  ASSERT_EQ(path->t.size(), 11u);
  EXPECT_EQ(path->t.front(), 5.0);
  EXPECT_EQ(path->t.back(), 15.0);
  EXPECT_NEAR(path->y.back(), 100.0, 1e-6);
  EXPECT_NEAR(path->s.back(), 100.0, 1e-6);
  EXPECT_FALSE(build_lap_path(ds, 5.0, 12.0, "gps_lat", "gps_lng")) << "8 fixes only";
  EXPECT_FALSE(build_lap_path(ds, 0.0, 19.0, "gps_lat", "nope"));
  EXPECT_FALSE(build_lap_path(ds, kCornersNaN, 19.0, "gps_lat", "gps_lng"));

  // East uses the cosine of the first fix's latitude, 111320 m a degree both ways.
  Dataset east;
  for (int i = 0; i < 10; ++i) east.time.push_back(i);
  std::vector<double> lon;
  for (int i = 0; i < 10; ++i) lon.push_back(6.0 + 0.0001 * i);
  east.channels.push_back(named_channel("gps_lat", std::vector<double>(10, 60.0)));
  east.channels.push_back(named_channel("gps_lng", lon));
  const auto e = build_lap_path(east, 0.0, 9.0, "gps_lat", "gps_lng");
  ASSERT_TRUE(e);
  EXPECT_NEAR(e->x.back(), 0.0009 * 111320.0 * 0.5, 1e-6);
  EXPECT_EQ(e->y.back(), 0.0);
}

// [SECTION] Curvature

// An arc of radius r starting east from the origin, one entry per metre of arc; turning left
// for a positive r.
LapPath arc_path(double r, double length) {
  LapPath p;
  const double radius = std::abs(r);
  for (double s = 0.0; s <= length; s += 1.0) {
    const double th = s / radius;
    p.t.push_back(s / 10.0);
    p.s.push_back(s);
    p.x.push_back(radius * std::sin(th));
    p.y.push_back((r > 0 ? 1.0 : -1.0) * radius * (1.0 - std::cos(th)));
  }
  return p;
}

TEST(CurvatureProfile, SignedInverseRadiusEveryTwoMetresWithShrinkingEnds) {
  struct Case {
    double r;  // signed radius; 0 for a straight line
    double expected;
  };
  for (const Case c : {Case{50.0, 0.02}, Case{-50.0, -0.02}, Case{0.0, 0.0}}) {
    LapPath path;
    if (c.r != 0.0) {
      path = arc_path(c.r, 101.0);
    } else {
      for (int i = 0; i <= 101; ++i) {
        path.t.push_back(i);
        path.s.push_back(i);
        path.x.push_back(0.6 * i);
        path.y.push_back(0.8 * i);
      }
    }
    const CurvatureProfile prof = curvature_profile(path);
    ASSERT_EQ(prof.positions.size(), 51u) << c.r;  // floor(101 / 2) + 1
    ASSERT_EQ(prof.curvature.size(), 51u);
    EXPECT_EQ(prof.positions[50], 100.0);
    // No raw value within 8 m of either end, then the five-point average ramps in.
    const double ramp[] = {0.0, 0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
    for (std::size_t k = 0; k < 7; ++k) {
      EXPECT_NEAR(prof.curvature[k], ramp[k] * c.expected, 1e-5) << c.r << " at " << k;
      EXPECT_NEAR(prof.curvature[50 - k], ramp[k] * c.expected, 1e-5) << c.r << " at end " << k;
    }
    for (std::size_t k = 6; k <= 44; ++k) EXPECT_NEAR(prof.curvature[k], c.expected, 1e-5);
    if (c.r == 0.0) {
      EXPECT_TRUE(detect_corners(path, std::nullopt, CornerConfig{}).empty());
    }
  }
}

TEST(CurvatureProfile, ShortAndEmptyPaths) {
  const CurvatureProfile empty = curvature_profile(LapPath{});
  EXPECT_EQ(empty.positions, std::vector<double>{0.0});
  EXPECT_EQ(empty.curvature, std::vector<double>{0.0});
  // 8 positions: too few for a chord of 8 m to each side, all zero.
  const CurvatureProfile short_arc = curvature_profile(arc_path(10.0, 15.0));
  ASSERT_EQ(short_arc.curvature.size(), 8u);
  for (double k : short_arc.curvature) EXPECT_EQ(k, 0.0);
}

TEST(CurvatureProfile, ReadAtEverySample) {
  const LapPath path = arc_path(-40.0, 120.0);
  const std::vector<double> at = path_curvature_at_samples(path);
  ASSERT_EQ(at.size(), path.s.size());
  for (std::size_t i = 12; i + 12 < at.size(); ++i) EXPECT_NEAR(at[i], -0.025, 1e-5) << i;
  EXPECT_EQ(at.front(), 0.0);
  // Odd metres fall between two profile positions.
  const CurvatureProfile prof = curvature_profile(path);
  EXPECT_DOUBLE_EQ(at[5], (prof.curvature[2] + prof.curvature[3]) / 2);
}

// [SECTION] Detection on a generated lap

TEST(DetectCorners, FindsTheKnownCornersOfAGeneratedLap) {
  const Circuit c = make_circuit({{200, 90, 40}, {150, -60, 80}, {150, 180, 25}}, 200);
  const Dataset ds = circuit_session(c);
  const auto path = build_lap_path(ds, c.t.front(), c.t.back(), "gps_lat", "gps_lng");
  ASSERT_TRUE(path);
  EXPECT_NEAR(path->s.back(), c.s.back(), 0.1);

  const std::vector<Corner> corners = detect_corners(*path, std::nullopt, CornerConfig{});
  ASSERT_EQ(corners.size(), 3u);
  const bool left[] = {true, false, true};
  for (std::size_t i = 0; i < 3; ++i) {
    const Corner& got = corners[i];
    const auto& want = c.corners[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(got.number, static_cast<int>(i) + 1);
    EXPECT_EQ(got.left, left[i]);
    // The apex is the curvature peak, on the 2 m grid.
    EXPECT_NEAR(got.apex, want.apex, 3.0);
    // The 8 m chords and the five-point average flatten the peak a little.
    EXPECT_NEAR(got.radius, want.radius, 0.1 * want.radius);
    // The bend's tails under the stay threshold (0.4 / 150 m) are not summed: about
    // (radius / 375 m)² of the turn, under 5 % here.
    EXPECT_NEAR(got.angle_deg, want.turn_deg, 0.06 * want.turn_deg);
    EXPECT_LT(got.angle_deg, want.turn_deg);
    EXPECT_LT(got.entry, got.apex);
    EXPECT_LT(got.apex, got.exit);
    EXPECT_EQ(std::fmod(got.entry, 2.0), 0.0);
    EXPECT_EQ(std::fmod(got.exit, 2.0), 0.0);
  }
  EXPECT_LT(corners[0].exit, corners[1].entry);

  // Raising the radius threshold below the tightest corner keeps only the hairpin.
  const auto tight = detect_corners(*path, std::nullopt, CornerConfig{30.0, 25.0, 25.0});
  ASSERT_EQ(tight.size(), 1u);
  EXPECT_EQ(tight[0].number, 1);
  EXPECT_NEAR(tight[0].apex, c.corners[2].apex, 3.0);
  // The 60° bend is dropped by a larger minimum angle, the others renumber.
  const auto wide = detect_corners(*path, std::nullopt, CornerConfig{150.0, 70.0, 25.0});
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_TRUE(wide[0].left && wide[1].left);
  EXPECT_EQ(wide[1].number, 2);
}

// One bend of 60° to the right, peak radius 80 m, between straights, driven at 150 km/h with
// a braking zone: 150 km/h until `brake`, down to 60 km/h at `slowest`, back up over 100 m.
struct BrakingLap {
  Circuit circuit;
  double brake = 0.0;
  double slowest = 0.0;
};

BrakingLap braking_lap() {
  const double bend_apex = 200.0 + 2.0 * (std::numbers::pi / 3.0) * 80.0 / 2.0;
  BrakingLap lap;
  lap.slowest = bend_apex + 10.0;
  lap.brake = lap.slowest - 110.0;
  const double brake = lap.brake, slowest = lap.slowest;
  lap.circuit = make_circuit({{200, -60, 80}}, 200, [=](double s) {
    if (s <= brake) return 150.0;
    if (s <= slowest) return 150.0 - 90.0 * (s - brake) / (slowest - brake);
    if (s <= slowest + 100.0) return 60.0 + 90.0 * (s - slowest) / 100.0;
    return 150.0;
  });
  return lap;
}

TEST(DetectCorners, WithASpeedSeriesTheApexIsTheSlowestPoint) {
  const BrakingLap lap = braking_lap();
  const Dataset ds = circuit_session(lap.circuit);
  const auto path = build_lap_path(ds, 0.0, lap.circuit.t.back(), "gps_lat", "gps_lng");
  ASSERT_TRUE(path);
  const auto speed = speed_series_kmh(ds);
  ASSERT_TRUE(speed);

  const auto plain = detect_corners(*path, std::nullopt, CornerConfig{});
  const auto timed = detect_corners(*path, speed, CornerConfig{});
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(timed.size(), 1u);
  EXPECT_NEAR(plain[0].apex, lap.circuit.corners[0].apex, 3.0);
  EXPECT_NEAR(timed[0].apex, lap.slowest, 2.0);
  EXPECT_FALSE(timed[0].left);
  EXPECT_EQ(timed[0].entry, plain[0].entry);
  EXPECT_EQ(timed[0].radius, plain[0].radius);

  const CornerMetrics m = corner_metrics(*path, speed, timed[0]);
  EXPECT_NEAR(m.v_min_kmh, 60.0, 1.0);
  EXPECT_NEAR(m.v_entry_kmh, 150.0 - 90.0 * (timed[0].entry - lap.brake) / 110.0, 1.0);
  // Braking starts where the speed first falls 2 % of the drop below the top speed.
  const double brake_point = lap.brake + 0.02 * 110.0;
  ASSERT_TRUE(m.brake_before_entry_m && m.brake_length_m);
  EXPECT_NEAR(*m.brake_before_entry_m, timed[0].entry - brake_point, 2.0);
  EXPECT_NEAR(*m.brake_length_m, timed[0].apex - brake_point, 2.0);
  const double v = m.v_min_kmh / 3.6;
  EXPECT_NEAR(m.lat_g, v * v / timed[0].radius / 9.80665, 1e-12);
  EXPECT_NEAR(m.lat_g, (60 / 3.6) * (60 / 3.6) / 80.0 / 9.80665, 0.04);
  EXPECT_GT(m.duration_s, 0.0);
  EXPECT_DOUBLE_EQ(m.duration_s, m.t_exit - m.t_entry);
}

// [SECTION] Detection rules on profiles made to measure

// A profile of the given curvature values at 0, 2, 4, … m, and a straight path under it.
struct Made {
  CurvatureProfile profile;
  LapPath path;
};

Made made_profile(const std::vector<double>& kappa) {
  Made m;
  for (std::size_t k = 0; k < kappa.size(); ++k) {
    m.profile.positions.push_back(2.0 * static_cast<double>(k));
    m.path.s.push_back(2.0 * static_cast<double>(k));
    m.path.t.push_back(static_cast<double>(k));
    m.path.x.push_back(2.0 * static_cast<double>(k));
    m.path.y.push_back(0.0);
  }
  m.profile.curvature = kappa;
  return m;
}

// `before` zeros, then `values`, then zeros up to `size`.
std::vector<double> with_run(std::size_t size, std::size_t before,
                             const std::vector<double>& values, std::vector<double> base = {}) {
  if (base.empty()) base.assign(size, 0.0);
  for (std::size_t i = 0; i < values.size(); ++i) base[before + i] = values[i];
  return base;
}

std::vector<Corner> corners_of(const std::vector<double>& kappa, const CornerConfig& cfg) {
  const Made m = made_profile(kappa);
  return detect_corners_on_profile(m.profile, m.path, std::nullopt, cfg);
}

TEST(DetectCorners, RunThresholdsAndMerging) {
  const std::vector<double> run(10, 0.03);   // 34.4°
  const std::vector<double> bend(10, 0.02);  // 22.9°: kept only when merged with another
  const std::vector<double> right(10, -0.03);
  struct Case {
    const char* what;
    std::vector<double> kappa;
    CornerConfig cfg;
    std::vector<std::pair<double, double>> spans;  // (entry, exit) of each corner
  };
  const Case cases[] = {
      {"below the radius threshold",
       with_run(60, 10, std::vector<double>(30, 0.0066)),
       CornerConfig{150, 25, 25},
       {}},
      {"a radius threshold under 5 m counts as 5 m: 0.19 stays out",
       with_run(60, 10, std::vector<double>(10, 0.19)),
       CornerConfig{1, 0, 25},
       {}},
      {"a radius threshold under 5 m counts as 5 m: 0.21 gets in",
       with_run(60, 10, std::vector<double>(10, 0.21)),
       CornerConfig{1, 0, 25},
       {{20, 38}}},
      {"a run holds while above 0.4 × the entry threshold",
       with_run(60, 10, {0.003, 0.03, 0.03, 0.03, 0.03, 0.03, 0.03, 0.03, 0.03, 0.0027, 0.0026}),
       CornerConfig{150, 25, 25},
       {{20, 38}}},
      {"gap of 12 positions merges",
       with_run(80, 40, run, with_run(80, 18, run)),
       CornerConfig{150, 25, 25},
       {{36, 98}}},
      {"gap of 13 positions does not",
       with_run(80, 41, run, with_run(80, 18, run)),
       CornerConfig{150, 25, 25},
       {{36, 54}, {82, 100}}},
      {"opposite directions never merge",
       with_run(80, 28, right, with_run(80, 18, run)),
       CornerConfig{150, 25, 25},
       {{36, 54}, {56, 74}}},
      {"merging sums the turn of both runs",
       with_run(80, 40, bend, with_run(80, 18, bend)),
       CornerConfig{150, 25, 25},
       {{36, 98}}},
      {"a run reaching the end stops at the last position",
       with_run(20, 10, run),
       CornerConfig{150, 25, 25},
       {{20, 38}}},
      // A merge gap of 0 m still bridges one position.
      {"NaN ends a run",
       with_run(40, 10, {0.03, 0.03, 0.03, 0.03, 0.03, kCornersNaN, 0.0, 0.03, 0.03, 0.03, 0.03}),
       CornerConfig{150, 0, 0},
       {{20, 28}, {34, 40}}},
      {"four positions are too few", {0.1, 0.1, 0.1, 0.1}, CornerConfig{150, 0, 25}, {}},
  };
  for (const Case& c : cases) {
    const auto corners = corners_of(c.kappa, c.cfg);
    ASSERT_EQ(corners.size(), c.spans.size()) << c.what;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      EXPECT_EQ(corners[i].entry, c.spans[i].first) << c.what;
      EXPECT_EQ(corners[i].exit, c.spans[i].second) << c.what;
      EXPECT_EQ(corners[i].number, static_cast<int>(i) + 1) << c.what;
    }
  }
}

TEST(DetectCorners, AngleThresholdPeakAndDirection) {
  // A run of m equal values c turns 2·m·c radians.
  const auto run_of = [](double degrees) {
    return with_run(40, 10, std::vector<double>(10, degrees / 57.29577951308232 / 20.0));
  };
  EXPECT_TRUE(corners_of(run_of(24.9), CornerConfig{}).empty());
  ASSERT_EQ(corners_of(run_of(25.1), CornerConfig{}).size(), 1u);
  // An angle equal to the minimum is kept; one just under it is not.
  const double angle = corners_of(run_of(25.0), CornerConfig{150, 0, 25})[0].angle_deg;
  EXPECT_NEAR(angle, 25.0, 1e-9);
  EXPECT_EQ(corners_of(run_of(25.0), CornerConfig{150, angle, 25}).size(), 1u);
  EXPECT_TRUE(corners_of(run_of(25.0), CornerConfig{150, std::nextafter(angle, kCornersInf), 25}).empty());

  // The peak is the first of equal maxima; a right-hand run is negative and not left.
  const auto right = corners_of(
      with_run(40, 10, {-0.01, -0.02, -0.05, -0.03, -0.05, -0.02, -0.01, -0.01, -0.01, -0.01}),
      CornerConfig{150, 0, 25});
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].apex, 24.0);
  EXPECT_DOUBLE_EQ(right[0].radius, 20.0);
  EXPECT_FALSE(right[0].left);
  EXPECT_NEAR(right[0].angle_deg, 2 * 0.22 * 57.29577951308232, 1e-9);

  // A sign change starts the next run at once.
  const auto s_bend = corners_of(with_run(40, 10, {0.03, 0.03, 0.03, -0.03, -0.03, -0.03}),
                                 CornerConfig{150, 0, 25});
  ASSERT_EQ(s_bend.size(), 2u);
  EXPECT_TRUE(s_bend[0].left);
  EXPECT_FALSE(s_bend[1].left);
  EXPECT_EQ(s_bend[0].exit, 24.0);
  EXPECT_EQ(s_bend[1].entry, 26.0);

  // With no radius threshold even a straight is one run, whose radius is infinite.
  const auto flat = corners_of(std::vector<double>(20, 0.0), CornerConfig{kCornersInf, 0, 25});
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_EQ(flat[0].radius, kCornersInf);
}

// [SECTION] Measures

// A straight lap of 1000 m at 20 m/s from t = 100 s, with a speed series given per metre.
struct StraightLap {
  LapPath path;
  SpeedSeries speed;
};

StraightLap straight_lap(const std::function<double(double)>& kmh_at) {
  StraightLap lap;
  for (int i = 0; i <= 1000; ++i) {
    lap.path.s.push_back(i);
    lap.path.t.push_back(100.0 + i / 20.0);
    lap.path.x.push_back(i);
    lap.path.y.push_back(0.0);
    lap.speed.times.push_back(100.0 + i / 20.0);
    lap.speed.kmh.push_back(kmh_at(i));
  }
  return lap;
}

TEST(CornerMetrics, BrakingPointSpeedsAndLoad) {
  const Corner corner{1, 400.0, 500.0, 600.0, 50.0, 90.0, true};
  // Steady until `from`, then down by `drop` km/h, linearly, to the apex and steady after.
  const auto dropping = [](double from, double drop) {
    return [=](double s) {
      if (s <= from) return 100.0;
      if (s <= 500.0) return 100.0 - drop * (s - from) / (500.0 - from);
      return 100.0 - drop;
    };
  };
  struct Case {
    const char* what;
    std::function<double(double)> kmh;
    double radius;
    std::optional<double> brake_point;
    double v_min;
    double lat_g;
  };
  const double g50 = (60 / 3.6) * (60 / 3.6) / 50.0 / 9.80665;
  const Case cases[] = {
      // 40 km/h over 200 m: 2 % of the drop (0.8 km/h) below the top is 4 m in.
      {"braking before the entry", dropping(300, 40), 50, 304.0, 60, g50},
      // 1 m in, but the window is walked every 2 m.
      {"braking after the entry", dropping(450, 40), 50, 450.0, 60, g50},
      {"a drop under 3 km/h is no braking", dropping(300, 2.9), 50, std::nullopt, 97.1,
       (97.1 / 3.6) * (97.1 / 3.6) / 50.0 / 9.80665},
      // A 4 km/h drop: the 0.5 km/h floor of the margin, 25 m in.
      {"the margin is at least 0.5 km/h", dropping(300, 4), 50, 324.0, 96,
       (96 / 3.6) * (96 / 3.6) / 50.0 / 9.80665},
      {"an infinite radius has no load", dropping(300, 40), kCornersInf, 304.0, 60, 0.0},
      {"a radius of 1 m or less has no load", dropping(300, 40), 1.0, 304.0, 60, 0.0},
  };
  for (const Case& c : cases) {
    const StraightLap lap = straight_lap(c.kmh);
    Corner k = corner;
    k.radius = c.radius;
    const CornerMetrics m = corner_metrics(lap.path, lap.speed, k);
    EXPECT_EQ(m.brake_before_entry_m.has_value(), c.brake_point.has_value()) << c.what;
    if (c.brake_point && m.brake_before_entry_m) {
      EXPECT_NEAR(*m.brake_before_entry_m, 400.0 - *c.brake_point, 1e-6) << c.what;
      EXPECT_NEAR(*m.brake_length_m, 500.0 - *c.brake_point, 1e-6) << c.what;
    }
    EXPECT_NEAR(m.v_min_kmh, c.v_min, 1e-9) << c.what;
    EXPECT_NEAR(m.v_entry_kmh, c.kmh(400), 1e-9) << c.what;
    EXPECT_NEAR(m.v_exit_kmh, c.kmh(600), 1e-9) << c.what;
    EXPECT_NEAR(m.lat_g, c.lat_g, 1e-9) << c.what;
    EXPECT_DOUBLE_EQ(m.t_entry, 120.0) << c.what;
    EXPECT_DOUBLE_EQ(m.t_exit, 130.0) << c.what;
    EXPECT_DOUBLE_EQ(m.duration_s, 10.0) << c.what;
  }
}

TEST(CornerMetrics, WithoutUsableSpeeds) {
  const Corner corner{1, 400.0, 500.0, 600.0, 50.0, 90.0, true};
  const StraightLap lap =
      straight_lap([](double s) { return s >= 380 && s <= 620 ? kCornersNaN : 100.0; });
  const CornerMetrics none = corner_metrics(lap.path, std::nullopt, corner);
  EXPECT_EQ(none, (CornerMetrics{std::nullopt, std::nullopt, 0, 0, 0, 0, 10.0, 120.0, 130.0}));

  // No finite speed through the corner: the minimum is the apex's, NaN here, and it gives
  // neither a braking point nor a load.
  const CornerMetrics gaps = corner_metrics(lap.path, lap.speed, corner);
  EXPECT_TRUE(std::isnan(gaps.v_min_kmh));
  EXPECT_FALSE(gaps.brake_before_entry_m);
  EXPECT_EQ(gaps.lat_g, 0.0);

  // A corner laid past the end of a shorter lap reads the lap's last time.
  const Corner beyond{1, 900.0, 1500.0, 2000.0, 50.0, 90.0, true};
  const CornerMetrics past = corner_metrics(lap.path, lap.speed, beyond);
  EXPECT_DOUBLE_EQ(past.t_exit, 150.0);
  EXPECT_EQ(past.v_min_kmh, 100.0);
}

// [SECTION] Speed series

TEST(SpeedSeries, FirstUsableChannelInKilometresPerHour) {
  const auto with = [](std::vector<Channel> chans) {
    Dataset ds;
    ds.time = {0.0, 1.0, 2.0};
    ds.channels = std::move(chans);
    return ds;
  };
  Channel calibrated = named_channel("speed", {1, 2, 3});
  calibrated.cal = ChannelCal{2.0, 1.0, "km/h"};
  Channel short_base = named_channel("gps_speed_kmh", {5, 5});
  Channel own_base = named_channel("Speed", {7, 8});
  own_base.time = Samples{10.0, 11.0};
  Channel single = named_channel("gps_speed_kmh", {9});
  single.time = Samples{1.0};
  struct Case {
    const char* what;
    Dataset ds;
    std::optional<std::vector<double>> kmh;
  };
  const Case cases[] = {
      {"none", with({named_channel("rpm", {1, 2, 3})}), std::nullopt},
      {"metres per second only", with({named_channel("fused_speed", {10, 20, 30})}),
       std::vector<double>{36, 72, 108}},
      {"order of preference",
       with({named_channel("speed", {1, 1, 1}), named_channel("gps_speed_kmh", {2, 2, 2})}),
       std::vector<double>{2, 2, 2}},
      {"calibrated", with({calibrated}), std::vector<double>{3, 5, 7}},
      {"unequal lengths are skipped", with({short_base, named_channel("fus_speed_kmh", {4, 4, 4})}),
       std::vector<double>{4, 4, 4}},
      {"own time base", with({own_base}), std::vector<double>{7, 8}},
      {"a single sample is skipped", with({single}), std::nullopt},
      {"a prefixed name is found", with({named_channel("gps:gps_speed_kmh", {6, 6, 6})}),
       std::vector<double>{6, 6, 6}},
  };
  for (const Case& c : cases) {
    const auto got = speed_series_kmh(c.ds);
    ASSERT_EQ(got.has_value(), c.kmh.has_value()) << c.what;
    if (!got) continue;
    EXPECT_EQ(got->kmh, *c.kmh) << c.what;
    EXPECT_EQ(got->times.size(), got->kmh.size()) << c.what;
  }
}

}  // namespace
}  // namespace vexo
