#pragma once
// GPS drives for the report tests: straight runs north along a meridian at a set speed, or
// the generated circuits of the corner tests, glued one after the other into one session
// whose laps span one drive each.

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/circuit_testing.h"
#include "data/dataset.h"
#include "data/lap.h"

namespace vexo::testing {

struct ReportDrive {
  std::vector<double> t;  // s from the drive's start
  std::vector<double> lat, lon, kmh;
};

// North along the meridian 6° E from 45° N: a fix every metre and one at `length`, driven at
// `speed(s)` metres per second.
inline ReportDrive drive_north(double length, const std::function<double(double)>& speed) {
  ReportDrive d;
  double t = 0.0;
  double prev = 0.0;
  for (double s = 0.0;; s += 1.0) {
    const double at = std::min(s, length);
    if (at > 0.0) t += (at - prev) / speed(0.5 * (at + prev));
    d.t.push_back(t);
    d.lat.push_back(45.0 + at / 111320.0);
    d.lon.push_back(6.0);
    d.kmh.push_back(speed(at) * 3.6);
    prev = at;
    if (at >= length) break;
  }
  return d;
}

inline ReportDrive drive_north(double length, double speed_mps) {
  return drive_north(length, [speed_mps](double) { return speed_mps; });
}

inline ReportDrive drive_circuit(const Circuit& c) {
  return {c.t, c.lat, c.lon, c.kmh};
}

struct ReportSession {
  Dataset ds;
  std::vector<Lap> laps;
};

// The drives one after the other, a second apart, as "gps_lat", "gps_lng" and (unless left
// out) "gps_speed_kmh" on the session's time base; lap k spans drive k.
inline ReportSession report_session(const std::vector<ReportDrive>& drives, bool with_speed = true,
                                    std::string source = "main.v3d") {
  ReportSession out;
  std::vector<double> lat, lon, kmh;
  double offset = 0.0;
  for (std::size_t k = 0; k < drives.size(); ++k) {
    const ReportDrive& d = drives[k];
    for (std::size_t i = 0; i < d.t.size(); ++i) {
      out.ds.time.push_back(offset + d.t[i]);
      lat.push_back(d.lat[i]);
      lon.push_back(d.lon[i]);
      kmh.push_back(d.kmh[i]);
    }
    out.laps.push_back({k + 1, offset + d.t.front(), offset + d.t.back(), false});
    offset += d.t.back() + 1.0;
  }
  out.ds.source = std::move(source);
  out.ds.channels.push_back(named_channel("gps_lat", lat));
  out.ds.channels.push_back(named_channel("gps_lng", lon));
  if (with_speed) out.ds.channels.push_back(named_channel("gps_speed_kmh", kmh));
  return out;
}

// A line across the meridian 6° E at `metres` north of 45° N, 160 m wide.
inline Seg line_across_north(double metres) {
  const double lat = 45.0 + metres / 111320.0;
  return Seg{{lat, 5.999}, {lat, 6.001}};
}

}  // namespace vexo::testing
