#pragma once
// A GPS satellite's position and clock from its broadcast ephemeris (the IS-GPS-200 user
// algorithm), at the moment it sent the signal a receiver picked up at `t`.

#include <cstdint>

#include "rinex/rinex_navigation.h"
#include "rtk/geodesy.h"

namespace vexo::rtk {

inline constexpr double kGpsSpeedOfLight = 299792458.0;           // m/s
inline constexpr double kGpsEarthRotationRate = 7.2921151467e-5;  // rad/s

struct SatelliteState {
  Ecef position{};   // ECEF at transmission, before the Earth's turn during the travel
  double clock = 0;  // the satellite clock's offset, seconds
};

// `t` is the reception time (GPS seconds since 1970), `pseudorange` the metres the signal
// appeared to travel, which dates its transmission.
SatelliteState satellite_position_clock(const rinex::GpsEphemeris& eph, double t,
                                        double pseudorange);

// The record of `prn` whose toe lies nearest to `t` and at most 7500 s from it (the earlier
// one on a tie); null when there is none.
const rinex::GpsEphemeris* nearest_ephemeris(const rinex::EphemerisTable& table, std::uint8_t prn,
                                             double t);

}  // namespace vexo::rtk
