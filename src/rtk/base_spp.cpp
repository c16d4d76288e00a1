/*
 * Solves epochs in the order given, chaining them: each accepted position becomes the next
 * starting point, so results depend on epoch order.
 */
#include "rtk/base_spp.h"

#include "rtk/spp_epoch.h"

namespace vexo::rtk {

std::vector<SppSolution> solve_base_spp(const std::vector<rinex::ObsEpoch>& epochs,
                                        const rinex::EphemerisTable& table, const Ecef& initial) {
  std::vector<SppSolution> out;
  SppScratch scratch;
  Ecef start = initial;
  for (const rinex::ObsEpoch& epoch : epochs) {
    SppEpochFit fit = solve_spp_epoch(epoch, table, start, scratch);
    if (!fit.solution) continue;  // a rejected epoch leaves the start where it was
    // Copied before the push so that the next fit begins from this position.
    start = {fit.solution->x, fit.solution->y, fit.solution->z};
    out.push_back(*fit.solution);
  }
  return out;
}

}  // namespace vexo::rtk
