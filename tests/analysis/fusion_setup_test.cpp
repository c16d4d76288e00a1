// The fusion set-up proposed for a session: which channel each input comes from and with
// which factor, exact name matching, absent inputs, and the fixed tuning values.

#include "analysis/fusion_setup.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace vexo {
namespace {

// Only the channel names vary between sessions. Every channel carries the same two values on the
// shared two-stamp time base, so the expectations can depend on nothing but which names are
// present.
Dataset fusion_setup_session(const std::vector<std::string>& names) {
  Dataset ds;
  ds.time = {0.0, 0.1};
  for (const std::string& name : names)
    ds.channels.push_back(Channel{.name = name, .values = {1, 2}});
  return ds;
}

// Written as digits rather than computed, so the tables compare against a fixed double; the
// logger-families test also holds it to exactly π/180.
constexpr double kFusionSetupDeg = 0.017453292519943295;

TEST(FusionSetup, FirstPresentCandidateWinsWhateverTheChannelOrder) {
  // The array order is the priority. With all three present bno_ax wins although acc_x comes first
  // in the session; without it qmi_ax is next. The factor travels with the candidate, so falling
  // back to acc_x also changes it from 9.80665 to 1.0.
  const InputCandidate candidates[] = {{"bno_ax", 9.80665}, {"qmi_ax", 9.80665}, {"acc_x", 1.0}};
  const struct {
    std::vector<std::string> channels;
    std::optional<InputRef> want;
  } cases[] = {
      {{"acc_x", "qmi_ax", "bno_ax"}, InputRef{"bno_ax", 9.80665}},
      {{"acc_x", "qmi_ax"}, InputRef{"qmi_ax", 9.80665}},
      {{"speed", "acc_x"}, InputRef{"acc_x", 1.0}},
      {{"IMU:bno_ax", "BNO_AX", "bno_ax "}, std::nullopt},
      {{}, std::nullopt},
  };
  // A source prefix, another letter case or a trailing space makes a different name, so the fourth
  // case finds nothing although all three channels resemble bno_ax.
  for (const auto& c : cases) {
    EXPECT_EQ(first_present_input(fusion_setup_session(c.channels), candidates), c.want)
        << ::testing::PrintToString(c.channels);
  }
  // With no candidates there is nothing to pick, even though the session has a channel.
  EXPECT_EQ(first_present_input(fusion_setup_session({"a"}), {}), std::nullopt);
}

TEST(FusionSetup, InputsComeFromTheLoggerFamiliesWithTheirSIFactors) {
  // The list order works against the priorities: acc_x stands before bno_ax, acc_z before qmi_az
  // and qmi_gy before bno_gy, yet the later one is expected each time. gyr_x has no rival here and
  // is taken for wx.
  const Dataset ds = fusion_setup_session(
      {"gps_course", "acc_x", "bno_ax", "qmi_ay", "acc_z", "gyr_x", "qmi_gy", "bno_gy", "bno_gz",
       "gps_lat", "gps_lng", "gps_lon", "gps_alt", "gps_speed_kmh", "qmi_az"});
  const FusionConfig cfg = find_imu_channels(ds);
  const struct {
    const char* input;
    // Refers into the configuration instead of copying, so that object has to outlive the table.
    const InputRef& got;
    InputRef want;
  } cases[] = {
      {"ax", cfg.ax, {"bno_ax", 9.80665}},
      {"ay", cfg.ay, {"qmi_ay", 9.80665}},
      {"az", cfg.az, {"qmi_az", 9.80665}},
      {"wx", cfg.wx, {"gyr_x", kFusionSetupDeg}},
      {"wy", cfg.wy, {"bno_gy", kFusionSetupDeg}},
      {"wz", cfg.wz, {"bno_gz", kFusionSetupDeg}},
      {"gps_lat", cfg.gps_lat, {"gps_lat", kFusionSetupDeg}},
      {"gps_lon", cfg.gps_lon, {"gps_lng", kFusionSetupDeg}},
      {"gps_alt", cfg.gps_alt, {"gps_alt", 1.0}},
      {"gps_speed", cfg.gps_speed, {"gps_speed_kmh", 0.2777777777777778}},
      {"gps_course", cfg.gps_course, {"gps_course", 1.0}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.input;
  EXPECT_EQ(kFusionSetupDeg, std::numbers::pi / 180.0);
  EXPECT_EQ(cfg.mode, FusionMode::MonoAntenna);
}

// An absent input still carries a factor: its channel is nullopt, while the multiplier is that of
// the highest-priority candidate. For ax that means 9.80665, not the 1.0 that goes with acc_x.
TEST(FusionSetup, MissingChannelsLeaveTheirInputsEmptyWithTheFirstCandidatesFactor) {
  // GPS only, and a longitude under the name the set-up does not look for.
  const FusionConfig gps_only = find_imu_channels(
      fusion_setup_session({"gps_lat", "gps_lon", "gps_speed_kmh", "src:bno_ax"}));
  const struct {
    const char* input;
    const InputRef& got;
    double mult;
  } cases[] = {
      {"ax", gps_only.ax, 9.80665},
      {"ay", gps_only.ay, 9.80665},
      {"az", gps_only.az, 9.80665},
      {"wx", gps_only.wx, kFusionSetupDeg},
      {"wy", gps_only.wy, kFusionSetupDeg},
      {"wz", gps_only.wz, kFusionSetupDeg},
      {"gps_lon", gps_only.gps_lon, kFusionSetupDeg},
      {"gps_alt", gps_only.gps_alt, 1.0},
      {"gps_course", gps_only.gps_course, 1.0},
  };
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  for (const auto& c : cases) EXPECT_EQ(c.got, (InputRef{std::nullopt, c.mult})) << c.input;
  EXPECT_EQ(gps_only.gps_lat, (InputRef{"gps_lat", kFusionSetupDeg}));
  // The same km/h to m/s factor as 0.2777777777777778 above: 36 km/h becomes 10 m/s.
  EXPECT_EQ(gps_only.gps_speed, (InputRef{"gps_speed_kmh", 1.0 / 3.6}));
  EXPECT_EQ(gps_only.mode, FusionMode::MonoAntenna);
  // The mode does not depend on finding channels; a session without times or channels gets it too.
  EXPECT_EQ(find_imu_channels(Dataset{}).mode, FusionMode::MonoAntenna);
}

TEST(FusionSetup, EveryTuningValueTakesItsDefault) {
  // One channel is enough here, because the tuning values are expected to be fixed and not derived
  // from the session.
  const FusionConfig cfg = find_imu_channels(fusion_setup_session({"bno_ax"}));
  EXPECT_EQ(cfg.lever, (std::array<double, 3>{0.0, 0.0, 0.0}));
  const struct {
    const char* what;
    double got, want;
  } numbers[] = {
      {"gyro_noise", cfg.gyro_noise, 0.02},         {"accel_noise", cfg.accel_noise, 0.2},
      {"gyro_bias_std", cfg.gyro_bias_std, 0.0005}, {"gyro_bias_tau", cfg.gyro_bias_tau, 3600},
      {"accel_bias_std", cfg.accel_bias_std, 0.02}, {"accel_bias_tau", cfg.accel_bias_tau, 3600},
      {"scale_std", cfg.scale_std, 0.001},          {"scale_tau", cfg.scale_tau, 3600},
      {"gnss_horiz_std", cfg.gnss_horiz_std, 3.0},  {"gnss_vert_std", cfg.gnss_vert_std, 5.0},
      {"gnss_vel_std", cfg.gnss_vel_std, 0.3},      {"init_speed_gate", cfg.init_speed_gate, 1.0},
      {"accel_gate", cfg.accel_gate, 0.1},
  };
  // The comparison is exact, without a tolerance, so any change to a default, however small, has
  // to be repeated in this table.
  for (const auto& n : numbers) EXPECT_EQ(n.got, n.want) << n.what;
  EXPECT_TRUE(cfg.gps_exact);
  EXPECT_TRUE(cfg.comp_kinematic);
  EXPECT_EQ(cfg.accel_filter, Filter{FilterNone{}});
  EXPECT_EQ(cfg.gyro_filter, Filter{FilterNone{}});
  const MonoConfig& m = cfg.mono;
  const struct {
    const char* what;
    double got, want;
  } mono[] = {
      {"sigma_acc", m.sigma_acc, 0.08},
      {"sigma_gyro", m.sigma_gyro, 0.005235987755982988},
      {"sigma_acc_bias", m.sigma_acc_bias, 0.0005},
      {"sigma_gyro_bias", m.sigma_gyro_bias, 0.00017453292519943296},
      {"sigma_pos_h", m.sigma_pos_h, 3.0},
      {"sigma_pos_v", m.sigma_pos_v, 5.0},
      {"sigma_vel_h", m.sigma_vel_h, 0.3},
      {"sigma_vel_v", m.sigma_vel_v, 0.5},
      {"sigma_nhc_lat", m.sigma_nhc_lat, 0.1},
      {"sigma_nhc_vert", m.sigma_nhc_vert, 0.1},
      {"sigma_zupt", m.sigma_zupt, 0.02},
      {"nhc_lat_accel_gate", m.nhc_lat_accel_gate, 3.0},
      {"nhc_lat_inflate", m.nhc_lat_inflate, 10000.0},
      {"gate_chi2", m.gate_chi2, 25.0},
      {"zupt_speed", m.zupt_speed, 0.3},
      {"straight_lat_gate", m.straight_lat_gate, 1.0},
      {"straight_speed", m.straight_speed, 3.0},
      {"straight_relax_s", m.straight_relax_s, 1.0},
      {"sigma_straight_yaw_deg", m.sigma_straight_yaw_deg, 2.0},
      {"sigma_straight_roll_deg", m.sigma_straight_roll_deg, 2.0},
  };
  for (const auto& n : mono) EXPECT_EQ(n.got, n.want) << n.what;
  EXPECT_TRUE(m.straight_recal);
  EXPECT_TRUE(m.roll_gyro_only);
  // The stored default of the mode is Navigation; only the session's set-up picks MonoAntenna.
  EXPECT_EQ(FusionConfig{}.mode, FusionMode::Navigation);
}

}  // namespace
}  // namespace vexo
