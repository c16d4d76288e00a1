#pragma once
// The GPS code pseudoranges of a base station's RINEX observation file (2.x or 3.x, plain
// text), cut to a time window, for the base's single-point position.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vexo::rinex {

struct SatObs {
  std::uint8_t prn = 0;
  double c1 = 0;             // L1 code pseudorange, metres
  std::optional<double> p2;  // L2 code pseudorange, metres
};

struct ObsEpoch {
  std::vector<SatObs> sats;  // never empty
  // Seconds since 1970-01-01 of the calendar time as written: GPS time for GPS files, no
  // leap seconds; the navigation reader uses the same scale.
  double time = 0;
};

struct RinexObservations {
  std::optional<std::array<double, 3>> approx_position;  // ECEF X, Y, Z in metres
  std::vector<ObsEpoch> epochs;                          // file order
};

// Keeps the epochs with window_start <= time <= window_end. Reads nothing but `text`; the
// error texts are in the current interface language.
Result<RinexObservations> read_rinex_observations(std::string_view text, double window_start,
                                                  double window_end);

}  // namespace vexo::rinex
