#pragma once
// How hard the car works its tyres, from the vehicle profile, the session's accelerations and
// its GPS trajectory: the share of the reference grip in use, the static-plus-transfer load on
// each wheel, the front axle's share of the load and, with a yaw-rate channel, the rate of
// change of the sideslip angle. Quasi-static: no suspension, no aero.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/vehicle_config.h"

namespace vexo {

// Where the accelerations came from, best first.
enum class AccelSource : std::uint8_t {
  LoggerFusion = 0,   // the logger's fus_glon / fus_glat, in g
  KalmanFusion = 1,   // fused_a_long / fused_a_lat, in m/s²
  GpsTrajectory = 2,  // derived from the GPS track
};

// One derived series on the GPS path's time base.
struct DerivedChannel {
  std::string name;
  std::string unit;
  std::vector<double> values;
  bool operator==(const DerivedChannel&) const = default;
};

// grip_use, load_fl, load_fr, load_rl, load_rr, load_front and, with a yaw-rate channel,
// dbeta_dt, in that order.
struct VehicleLoadResult {
  std::vector<DerivedChannel> channels;
  AccelSource source = AccelSource::GpsTrajectory;
  bool operator==(const VehicleLoadResult&) const = default;
};

// Absent when the dataset's time base is empty or the session has no usable GPS path. The
// profile's values are clamped to sane ranges for the computation; the dataset is only read.
std::optional<VehicleLoadResult> vehicle_load_channels(const Dataset& ds,
                                                       const VehicleConfig& profile);

// The times of the GPS path the channels above are computed on; absent without one.
std::optional<std::vector<double>> gps_path_times(const Dataset& ds);

}  // namespace vexo
