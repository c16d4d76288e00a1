#pragma once
// The GPS broadcast ephemerides of a RINEX 3 navigation file (a daily merged broadcast file
// of every constellation), per satellite and in time-of-ephemeris order, for the base's
// single-point position.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vexo::rinex {

// IS-GPS-200 names; angles in radians, rates in radians per second. `toc` and `toe` are
// seconds since 1970-01-01 on the GPS clock, the scale of the observation epochs.
struct GpsEphemeris {
  double toc = 0;
  double af0 = 0;
  double af1 = 0;
  double af2 = 0;
  double crs = 0;
  double delta_n = 0;
  double m0 = 0;
  double cuc = 0;
  double e = 0;
  double cus = 0;
  double sqrt_a = 0;
  double toe = 0;
  double cic = 0;
  double omega0 = 0;
  double cis = 0;
  double i0 = 0;
  double crc = 0;
  double omega = 0;
  double omega_dot = 0;
  double idot = 0;
  double health = 0;
};

// Per PRN, sorted by `toe` ascending (file order among equals); duplicates are kept.
using EphemerisTable = std::map<std::uint8_t, std::vector<GpsEphemeris>>;

// Field j of a navigation line (bytes 4 + 19j to 23 + 19j, Fortran "D" exponents accepted);
// NaN when absent or unreadable.
double nav_field(std::string_view line, std::size_t j);

// Healthy, plausible GPS records only; other systems are stepped over. Error texts are in the
// current interface language.
Result<EphemerisTable> read_rinex_navigation(std::string_view text);

}  // namespace vexo::rinex
