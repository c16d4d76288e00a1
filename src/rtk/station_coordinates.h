#pragma once
// A base station's official coordinates: a position at a reference epoch and its velocity.

#include "rtk/geodesy.h"

namespace vexo::rtk {

struct StationCoordinates {
  double x = 0;  // ECEF metres at `epoch`
  double y = 0;
  double z = 0;
  double vx = 0;  // metres per year
  double vy = 0;
  double vz = 0;
  double epoch = 2010.0;  // decimal year
};

// The position at decimal year `year`.
inline Ecef station_position_at(const StationCoordinates& c, double year) {
  const double dt = year - c.epoch;
  return {c.x + c.vx * dt, c.y + c.vy * dt, c.z + c.vz * dt};
}

}  // namespace vexo::rtk
