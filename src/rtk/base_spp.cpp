#include "rtk/base_spp.h"

namespace vexo::rtk {

std::vector<SppSolution> solve_base_spp(const std::vector<rinex::ObsEpoch>&,
                                        const rinex::EphemerisTable&, const Ecef&) {
  return {};
}

}  // namespace vexo::rtk
