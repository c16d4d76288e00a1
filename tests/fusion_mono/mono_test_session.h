#pragma once
// Short sessions for the single-antenna filter's tests: a car on flat ground driven by legs of
// constant acceleration and yaw rate, a perfect IMU at 100 Hz and a GPS held between its fixes.

#include <cmath>
#include <initializer_list>
#include <vector>

#include "fusion/fusion_inputs.h"
#include "fusion_mono/mono_gnss_fix.h"

namespace vexo::fusion::mono_test {

struct Leg {
  double seconds;
  double accel;     // m/s² along the path
  double yaw_rate;  // rad/s
};

struct Session {
  std::vector<double> t;
  ImuSeries imu;
  GpsSeries gps;
  FusionInputs inputs() const { return {t, imu, gps}; }
};

inline constexpr double kLat0 = 0.8, kLon0 = 0.1, kAlt0 = 120.0;

// Starts at `v0` m/s heading north; the GPS writes a fix every `gps_every` samples.
inline Session drive(std::initializer_list<Leg> legs, double v0, int gps_every = 10) {
  const MonoOrigin o = mono_origin(kLat0, kLon0, kAlt0);
  Session s;
  std::vector<double> ax, ay, az, wz, lat, lon, alt, speed, course;
  double v = v0, psi = 0, n = 0, e = 0;
  const double dt = 0.01;
  for (const Leg& leg : legs) {
    const int steps = static_cast<int>(std::lround(leg.seconds / dt));
    for (int j = 0; j < steps; ++j) {
      const std::size_t i = s.t.size();
      s.t.push_back(static_cast<double>(i) * dt);
      ax.push_back(leg.accel);
      ay.push_back(v * leg.yaw_rate);
      az.push_back(-9.80665);
      wz.push_back(leg.yaw_rate);
      if (i % static_cast<std::size_t>(gps_every) == 0) {
        lat.push_back(kLat0 + n * o.k_N);
        lon.push_back(kLon0 + e * o.k_E);
        alt.push_back(kAlt0);
        speed.push_back(v);
        course.push_back(std::fmod(psi * 57.29577951308232 + 360.0, 360.0));
      } else {
        lat.push_back(lat.back());
        lon.push_back(lon.back());
        alt.push_back(alt.back());
        speed.push_back(speed.back());
        course.push_back(course.back());
      }
      v = std::max(0.0, v + leg.accel * dt);
      psi += leg.yaw_rate * dt;
      n += v * std::cos(psi) * dt;
      e += v * std::sin(psi) * dt;
    }
  }
  const std::vector<double> zeros(s.t.size(), 0.0);
  s.imu = {ax, ay, az, zeros, zeros, wz};
  s.gps = {lat, lon, alt, speed, course, std::nullopt};
  return s;
}

}  // namespace vexo::fusion::mono_test
