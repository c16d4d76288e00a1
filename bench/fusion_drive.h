#pragma once
// A session for the fusion benchmarks: laps of a circle at 40 m/s, a 100 Hz IMU that reads
// the turn (yaw rate, centripetal force, gravity) and a 10 Hz GPS held between fixes, under
// the channel names the session default picks. Only the filters' work matters here, not how
// well they follow the drive.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>

#include "data/dataset.h"

namespace vexo::bench {

inline Dataset fusion_drive(std::size_t n) {
  constexpr double kSpeed = 40.0, kRadius = 200.0, kLat0 = 46.2, kLng0 = 6.1;
  constexpr double kDeg = 180.0 / std::numbers::pi;
  const double rate = kSpeed / kRadius;
  Dataset ds;
  ds.time = Samples(n);
  const char* names[] = {"acc_x",   "acc_y",   "acc_z",   "gyr_x",         "gyr_y",     "gyr_z",
                         "gps_lat", "gps_lng", "gps_alt", "gps_speed_kmh", "gps_course"};
  for (const char* name : names) {
    Channel ch;
    ch.name = name;
    ch.values = Samples(n);
    ds.channels.push_back(std::move(ch));
  }
  const auto col = [&](std::size_t c) -> Samples& { return ds.channels[c].values; };
  for (std::size_t i = 0; i < n; ++i) {
    const double t = 0.01 * static_cast<double>(i);
    ds.time[i] = t;
    col(0)[i] = 0.01 * std::sin(7.0 * t);
    col(1)[i] = kSpeed * rate;  // towards the centre, on the right
    col(2)[i] = -9.80665;
    col(3)[i] = 0.0;
    col(4)[i] = 0.0;
    col(5)[i] = rate * kDeg;
    // The fix of the last tenth of a second.
    const double fix_t = 0.1 * std::floor(t * 10.0 + 1e-9);
    const double a = rate * fix_t;  // heading, clockwise from north
    const double north = kRadius * std::sin(a), east = kRadius * (1.0 - std::cos(a));
    col(6)[i] = kLat0 + north / 111'320.0;
    col(7)[i] = kLng0 + east / (111'320.0 * std::cos(kLat0 / kDeg));
    col(8)[i] = 400.0;
    col(9)[i] = kSpeed * 3.6;
    col(10)[i] = std::fmod(a * kDeg, 360.0);
  }
  return ds;
}

}  // namespace vexo::bench
