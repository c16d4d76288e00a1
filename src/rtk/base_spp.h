#pragma once
// The base station's own position, epoch by epoch, from its dual-frequency code observations
// and the broadcast ephemerides: an ionosphere-free code solution with a Saastamoinen
// troposphere and elevation weights. Its distance from the station's true position is the
// error a stand-alone GPS fix suffers at that moment.

#include <cstdint>
#include <vector>

#include "rinex/rinex_navigation.h"
#include "rinex/rinex_observations.h"
#include "rtk/geodesy.h"

namespace vexo::rtk {

struct SppSolution {
  double time = 0;  // the epoch's GPS time, seconds since 1970
  double x = 0;
  double y = 0;
  double z = 0;
  std::uint64_t satellites = 0;
  double rms = 0;  // metres, of the final residuals
};

// Epochs that cannot be solved are absent from the result; it never fails as a whole.
// `initial` is where the first epoch starts: the official position, else the file header's.
std::vector<SppSolution> solve_base_spp(const std::vector<rinex::ObsEpoch>& epochs,
                                        const rinex::EphemerisTable& table, const Ecef& initial);

}  // namespace vexo::rtk
