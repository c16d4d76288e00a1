#pragma once
// The settings of the GNSS/INS fusion: its mode, the eleven input channels with the factors
// that bring them to SI units in the body frame, the antenna lever arm, the sensor noise and
// bias model, the gates and prefilters, and the single-antenna smoother. The layout saves
// them; the session install proposes a set-up from the channel names.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "data/filter.h"

namespace vexo {

enum class FusionMode : std::uint8_t { Orientation, Navigation, MonoAntenna };

// One input: a channel (none when not chosen) and the factor applied to its values; a
// negative factor flips the axis.
struct InputRef {
  std::optional<std::string> channel;
  double mult = 1.0;
  bool operator==(const InputRef&) const = default;
};

// The single-antenna forward pass and smoother.
struct MonoConfig {
  double sigma_acc = 0.08;
  double sigma_gyro = 0.005235987755982988;  // 0.3 °/s
  double sigma_acc_bias = 0.0005;
  double sigma_gyro_bias = 0.00017453292519943296;  // 0.01 °/s
  double sigma_pos_h = 3.0;
  double sigma_pos_v = 5.0;
  double sigma_vel_h = 0.3;
  double sigma_vel_v = 0.5;
  double sigma_nhc_lat = 0.1;
  double sigma_nhc_vert = 0.1;
  double sigma_zupt = 0.02;
  double nhc_lat_accel_gate = 3.0;
  double nhc_lat_inflate = 10000.0;
  double gate_chi2 = 25.0;
  double zupt_speed = 0.3;
  bool straight_recal = true;
  double straight_lat_gate = 1.0;
  double straight_speed = 3.0;
  double straight_relax_s = 1.0;
  double sigma_straight_yaw_deg = 2.0;
  double sigma_straight_roll_deg = 2.0;
  bool roll_gyro_only = true;
  bool operator==(const MonoConfig&) const = default;
};

// Members in their stored order. The values here are those of the default set-up of a
// session; the stored form has no default for the inputs, the lever arm and the noise model.
struct FusionConfig {
  FusionMode mode = FusionMode::Navigation;
  InputRef ax, ay, az;        // body frame forward / right / down, m/s²
  InputRef wx, wy, wz;        // rad/s
  InputRef gps_lat, gps_lon;  // rad
  InputRef gps_alt;           // m
  InputRef gps_speed;         // m/s
  InputRef gps_course;
  std::array<double, 3> lever{0.0, 0.0, 0.0};  // antenna, m, forward / right / down
  double gyro_noise = 0.02;
  double accel_noise = 0.2;
  double gyro_bias_std = 0.0005;
  double gyro_bias_tau = 3600.0;
  double accel_bias_std = 0.02;
  double accel_bias_tau = 3600.0;
  double scale_std = 0.001;
  double scale_tau = 3600.0;
  double gnss_horiz_std = 3.0;
  double gnss_vert_std = 5.0;
  bool gps_exact = true;
  double gnss_vel_std = 0.3;
  double init_speed_gate = 1.0;
  bool comp_kinematic = true;
  double accel_gate = 0.1;
  Filter accel_filter = FilterNone{};
  Filter gyro_filter = FilterNone{};
  MonoConfig mono;
  bool operator==(const FusionConfig&) const = default;
};

}  // namespace vexo
