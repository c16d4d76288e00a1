// Vehicle load channels: the wheel loads and grip share worked by hand for given
// accelerations, the profile's clamps, the clipping of unloaded wheels, the choice of the
// acceleration source, the yaw-rate channel, and a constant acceleration read off the GPS
// track alone.

#include "analysis/vehicle_loads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/samples_compare.h"

namespace vexo {
namespace {

// Builds small synthetic sessions, runs vehicle_load_channels on them and compares the result,
// looked up by channel name, with figures worked by hand. The builders first lay down a straight
// GPS track heading north and then append constant recorded channels, so latitude and longitude
// sit at indices 0 and 1 and the recorded channels follow from index 2. Some tests edit channels
// by those indices, so the order of the pushes matters. The track is there even when accelerations
// are recorded, because without a GPS path no loads come out at all. Numeric checks read samples
// inside the run, not its ends.
constexpr double kVlNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kVlGravity = 9.80665;

Channel vl_channel(std::string name, std::vector<double> values) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = to_samples(values);
  return ch;
}

// `n` fixes 0.1 s apart driven north along a meridian from `v0` m/s at a constant `accel`
// m/s²; the distance is s = v0·t + accel·t²/2.
Dataset vl_straight_session(std::size_t n, double v0, double accel) {
  Dataset ds;
  std::vector<double> lat;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = 0.1 * static_cast<double>(i);
    ds.time.push_back(t);
    // Metres become degrees at 111320 m each: from 10 m/s at 2 m/s², t = 1 s gives 11 m, about
    // 9.88e-5° north of 45°. The loads expected from the GPS track alone hold only if the path is
    // measured with the same length of a degree; one 0.17 % shorter would shift a wheel by about
    // 0.04 kg, far beyond the tolerance.
    lat.push_back(45.0 + (v0 * t + 0.5 * accel * t * t) / 111320.0);
  }
  ds.channels.push_back(vl_channel("gps_lat", lat));
  ds.channels.push_back(vl_channel("gps_lng", std::vector<double>(n, 6.0)));
  return ds;
}

// A straight run at 20 m/s with constant recorded channels on the session's time base.
Dataset vl_session_with(const std::vector<std::pair<std::string, double>>& constants) {
  // 40 fixes at 20 m/s cover 78 m, well above the 2.9 m track that yields no path. Straight and at
  // constant speed, the track itself adds neither acceleration nor turning, so expected values
  // come from the constants alone.
  Dataset ds = vl_straight_session(40, 20.0, 0.0);
  for (const auto& [name, value] : constants) {
    ds.channels.push_back(vl_channel(name, std::vector<double>(ds.time.size(), value)));
  }
  return ds;
}

// The reference points into `r`, so the result must outlive it.
const DerivedChannel& vl_find(const VehicleLoadResult& r, const std::string& name) {
  for (const DerivedChannel& ch : r.channels) {
    if (ch.name == name) return ch;
  }
  // Static, so the reference stays valid after a failed lookup. ADD_FAILURE does not stop the
  // test; a caller that then reads a sample with at() gets an exception from the empty values.
  static const DerivedChannel kNone;
  ADD_FAILURE() << "no channel " << name;
  return kNone;
}

std::vector<std::string> vl_names(const VehicleLoadResult& r) {
  std::vector<std::string> out;
  for (const DerivedChannel& ch : r.channels) out.push_back(ch.name);
  return out;
}

// Grip use and front share in percent, the four wheel loads in kg.
struct VlExpected {
  double grip, fl, fr, rl, rr, front;
};

void vl_expect_at(const VehicleLoadResult& r, std::size_t i, const VlExpected& want,
                  const std::string& what) {
  // The expected loads are written to six decimals, so rounding alone can account for 5e-7.
  constexpr double kTol = 1e-6;
  EXPECT_NEAR(vl_find(r, "grip_use").values.at(i), want.grip, kTol) << what;
  EXPECT_NEAR(vl_find(r, "load_fl").values.at(i), want.fl, kTol) << what;
  EXPECT_NEAR(vl_find(r, "load_fr").values.at(i), want.fr, kTol) << what;
  EXPECT_NEAR(vl_find(r, "load_rl").values.at(i), want.rl, kTol) << what;
  EXPECT_NEAR(vl_find(r, "load_rr").values.at(i), want.rr, kTol) << what;
  EXPECT_NEAR(vl_find(r, "load_front").values.at(i), want.front, kTol) << what;
}

TEST(VehicleLoads, WheelLoadsAndGripShareWorkedByHand) {
  struct Case {
    const char* what;
    double ax, ay;  // g
    VehicleConfig profile;
    VlExpected want;
  };
  VehicleConfig rear_heavy;
  rear_heavy.front_mass_pct = 0.0;  // computed as 5 %
  VehicleConfig front_heavy;
  front_heavy.front_mass_pct = 100.0;  // computed as 95 %
  VehicleConfig weightless;
  weightless.mass_kg = 0.0;  // computed as 1 kg
  VehicleConfig no_grip;
  no_grip.grip_g = 0.0;  // computed as 0.05 g
  // The default profile works out at 1300 kg, 52 % on the front and 1.2 g of grip. 1 g along the
  // car moves 250 kg between the axles, half on each wheel; 1 g to the left moves 109.03 kg from
  // left to right at the front and 100.65 kg at the rear, split by the static front share. For 0.6
  // g on and 0.8 g left, the front left wheel carries 338 − 75 − 87.23 = 175.77 kg, and grip use
  // is hypot(0.6, 0.8) / 1.2 = 83.3 %.
  const Case cases[] = {
      {"at rest", 0, 0, {}, {0, 338, 338, 312, 312, 52}},
      {"1 g left", 0, 1, {}, {100 / 1.2, 228.967742, 447.032258, 211.354839, 412.645161, 52}},
      {"braking 1 g", -1, 0, {}, {100 / 1.2, 463, 463, 187, 187, 71.230769}},
      {"0.6 g on, 0.8 g left",
       0.6,
       0.8,
       {},
       {100 / 1.2, 175.774194, 350.225806, 306.483871, 467.516129, 40.461538}},
      // The inside wheels would carry less than nothing: they stay at 0 kg and the front
      // share is that of the clipped loads (42.38 % unclipped).
      {"inside wheels lifted",
       0.5,
       4,
       {},
       {std::hypot(0.5, 4) * 100 / 1.2, 0, 711.629032, 0, 777.080645, 47.801733}},
      {"front share 0 %", 0, 0, rear_heavy, {0, 32.5, 32.5, 617.5, 617.5, 5}},
      {"front share 100 %", 0, 0, front_heavy, {0, 617.5, 617.5, 32.5, 32.5, 95}},
      {"mass 0", 0, 0, weightless, {0, 0.26, 0.26, 0.24, 0.24, 52}},
      {"grip 0",
       0.6,
       0.8,
       no_grip,
       {2000, 175.774194, 350.225806, 306.483871, 467.516129, 40.461538}},
  };
  for (const Case& c : cases) {
    const Dataset ds = vl_session_with({{"fus_glon", c.ax}, {"fus_glat", c.ay}});
    const auto r = vehicle_load_channels(ds, c.profile);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->source, AccelSource::LoggerFusion) << c.what;
    for (const DerivedChannel& ch : r->channels) {
      EXPECT_EQ(ch.values.size(), ds.time.size()) << c.what << " " << ch.name;
    }
    vl_expect_at(*r, 20, c.want, c.what);
  }
}

TEST(VehicleLoads, ChannelsUnitsAndTheYawRateChannel) {
  // The order is checked as well as the names, and the units below are matched to it by index.
  const std::vector<std::string> six = {"grip_use", "load_fl", "load_fr",
                                        "load_rl",  "load_rr", "load_front"};
  const auto without = vehicle_load_channels(vl_session_with({}), {});
  ASSERT_TRUE(without);
  EXPECT_EQ(vl_names(*without), six);
  const std::vector<std::string> units = {"%", "kg", "kg", "kg", "kg", "%"};
  for (std::size_t k = 0; k < six.size(); ++k) EXPECT_EQ(without->channels[k].unit, units[k]);

  struct Case {
    std::vector<std::pair<std::string, double>> channels;
    double want;  // °/s: the yaw rate as recorded, the straight path turning at 0
  };
  // Where two yaw rates are recorded their values differ, so the result shows which one was taken:
  // qmi_gz gives way to bno_gz, and bno_gz to either fused rate.
  const Case cases[] = {
      {{{"qmi_gz", -7.5}}, -7.5},
      {{{"bno_gz", 5.0}, {"qmi_gz", -7.5}}, 5.0},
      {{{"fused_yaw_rate", 2.0}, {"bno_gz", 5.0}}, 2.0},
      {{{"bno_gz", 5.0}, {"fus_yawrate", 3.0}}, 3.0},
  };
  for (const Case& c : cases) {
    const auto r = vehicle_load_channels(vl_session_with(c.channels), {});
    ASSERT_TRUE(r);
    // A recorded yaw rate adds a seventh channel, placed after the six load channels.
    ASSERT_EQ(r->channels.size(), 7u);
    EXPECT_EQ(r->channels.back().name, "dbeta_dt");
    EXPECT_EQ(r->channels.back().unit, "°/s");
    EXPECT_NEAR(r->channels.back().values.at(20), c.want, 1e-9) << c.channels.front().first;
  }
}

TEST(VehicleLoads, BothChannelsOfASourceOrTheNextSource) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, double>> channels;
    AccelSource source;
    double grip;  // % at mid-run
  };
  // Grip use tells the sources apart. In the first case the second pair would give 0 %. In the
  // second, 0.3 g and 0.4 g make 0.5 g, provided m/s² is divided by gravity. In the last, mixing
  // the two lone channels would give about 56 % instead of the 0 % of the steady straight track.
  const Case cases[] = {
      {"logger fusion first",
       {{"fus_glon", 0.6}, {"fus_glat", 0.8}, {"fused_a_long", 0.0}, {"fused_a_lat", 0.0}},
       AccelSource::LoggerFusion,
       100 / 1.2},
      {"fused channels are in m/s²",
       {{"fus_glon", 0.6}, {"fused_a_long", 0.3 * kVlGravity}, {"fused_a_lat", 0.4 * kVlGravity}},
       AccelSource::KalmanFusion,
       50 / 1.2},
      {"a lone channel of each pair",
       {{"fus_glon", 0.6}, {"fused_a_lat", 3.0}},
       AccelSource::GpsTrajectory,
       0.0},
  };
  for (const Case& c : cases) {
    const auto r = vehicle_load_channels(vl_session_with(c.channels), {});
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->source, c.source) << c.what;
    EXPECT_NEAR(vl_find(*r, "grip_use").values.at(20), c.grip, 1e-6) << c.what;
  }
}

TEST(VehicleLoads, MissingAccelerationGivesNaNLoads) {
  Dataset ds = vl_session_with({{"fus_glon", 0.0}, {"fus_glat", 0.0}});
  // Indices 2 and 3 are fus_glon and fus_glat, behind the two position channels.
  ds.channels[2].values[20] = kVlNaN;
  ds.channels[3].values[30] = std::numeric_limits<double>::infinity();
  const auto r = vehicle_load_channels(ds, {});
  ASSERT_TRUE(r);
  for (const DerivedChannel& ch : r->channels) {
    EXPECT_TRUE(std::isnan(ch.values.at(20))) << ch.name;
    // Only non-finite is asked here, since grip use may be infinite for an infinite acceleration.
    // The loads are held to NaN further down, so clipping must not turn an unloaded wheel into a
    // plausible 0 kg.
    EXPECT_FALSE(std::isfinite(ch.values.at(30))) << ch.name;
    // A bad sample must not spread to others: sample 10 stays finite.
    EXPECT_TRUE(std::isfinite(ch.values.at(10))) << ch.name;
  }
  for (const char* name : {"load_fl", "load_fr", "load_rl", "load_rr", "load_front"}) {
    EXPECT_TRUE(std::isnan(vl_find(*r, name).values.at(30))) << name;
  }
}

TEST(VehicleLoads, ConstantAccelerationFromTheGpsTrackAlone) {
  // 2 m/s² from 10 m/s, straight: ax = 2 / 9.80665 = 0.203943 g, no lateral load, so the
  // wheels carry 312.507 kg at the front and 337.493 kg at the rear (ΔL = 50.986 kg).
  const Dataset ds = vl_straight_session(60, 10.0, 2.0);
  const auto r = vehicle_load_channels(ds, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->source, AccelSource::GpsTrajectory);
  ASSERT_EQ(r->channels.size(), 6u);
  const VlExpected want{
      100 * 0.20394324259558566 / 1.2, 312.507095, 312.507095, 337.492905, 337.492905, 48.078015};
  // Reads samples 10, 23, 36 and 49, leaving the first and last ten of the 60 unchecked.
  for (std::size_t i = 10; i < 50; i += 13) {
    vl_expect_at(*r, i, want, "sample " + std::to_string(i));
  }
  const auto times = gps_path_times(ds);
  ASSERT_TRUE(times);
  EXPECT_EQ(*times, ds.time);
}

TEST(VehicleLoads, NoTimeBaseOrNoPathGivesNothing) {
  Dataset empty = vl_straight_session(60, 10.0, 2.0);
  empty.time.clear();
  EXPECT_FALSE(vehicle_load_channels(empty, {}));
  EXPECT_FALSE(gps_path_times(empty));
  Dataset too_short = vl_straight_session(30, 1.0, 0.0);  // 2.9 m of track
  EXPECT_FALSE(vehicle_load_channels(too_short, {}));
  EXPECT_FALSE(gps_path_times(too_short));
  Dataset no_gps = vl_session_with({{"fus_glon", 0.1}, {"fus_glat", 0.1}});
  // Drops the two position channels and keeps a complete acceleration pair, which does not replace
  // the missing path.
  no_gps.channels.erase(no_gps.channels.begin(), no_gps.channels.begin() + 2);
  EXPECT_FALSE(vehicle_load_channels(no_gps, {}));
}

}  // namespace
}  // namespace vexo
