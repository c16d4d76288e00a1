#pragma once
// A seeded drive round a circuit with a known truth, for checking the fusion filters: the
// session carries the IMU and GPS channels a logger would write, made from the truth with
// the sensor errors asked for, and the truth is given at every sample of the time base.
//
// Frames: body forward-right-down, navigation north-east-down; the attitude rotates body
// vectors into NED. A level body at rest reads a specific force of (0, 0, -g).

#include <array>
#include <cstdint>
#include <vector>

#include "data/dataset.h"
#include "data/fusion_config.h"

namespace vexo::testing {

enum class SimGravity {
  Wgs84Normal,  // normal gravity, Earth rate and transport rate on the WGS 84 ellipsoid
  Flat9_80665,  // a flat, non-rotating Earth, g = 9.80665
  Flat9_81,     // a flat, non-rotating Earth, g = 9.81
};

struct DriveOptions {
  std::uint64_t seed = 1;
  double duration_s = 60;  // longer than a lap: the laps repeat
  double imu_hz = 100, gps_hz = 10;
  SimGravity gravity = SimGravity::Wgs84Normal;
  std::array<double, 3> accel_bias{0.10, -0.05, 0.08};     // m/s², body
  std::array<double, 3> gyro_bias{0.002, -0.001, 0.0015};  // rad/s, body
  double accel_noise = 0.02;                               // m/s² per sample
  double gyro_noise = 0.0005;                              // rad/s per sample
  double gps_sigma_m = 0.5;                                // per axis, north / east / down
  double speed_sigma = 0.05;                               // m/s per horizontal axis
  std::array<double, 3> lever{0.8, 0, -1.0};               // antenna, body, m
  bool with_course = true, with_altitude = true;
  bool gps_own_times = false;  // one sample per fix, 3 ms after the IMU instants
  double lat0_deg = 45.0, lon0_deg = 7.0, alt0_m = 250;
  double start_course_deg = 0;  // the direction driven at the start, clockwise from north
};

// The vehicle's reference point (where the IMU sits) at each sample of the session's time
// base. Angles in radians, yaw in (-pi, pi]; a_long and a_lat are the kinematic
// acceleration (no gravity) along the body x and y axes.
struct DriveTruth {
  std::vector<double> t, lat, lon, alt, vn, ve, vd, roll, pitch, yaw, beta, a_long, a_lat;
  std::vector<bool> cornering;  // a lateral acceleration above 2 m/s²
};

struct SimulatedDrive {
  Dataset session;
  DriveTruth truth;
  FusionConfig config;  // the session's default inputs with the drive's lever arm
};

SimulatedDrive simulate_drive(const DriveOptions& options);

}  // namespace vexo::testing
