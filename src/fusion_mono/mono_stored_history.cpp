/*
 * Smooths backwards, so each entry draws on its already smoothed successor; the last entry keeps
 * its filtered state.
 */
#include "fusion_mono/mono_stored_history.h"

#include "fusion_mono/mono_smoother.h"

namespace vexo::fusion {

std::vector<NominalState> smooth_stored_history(const StoredHistory& history) {
  const std::vector<StoredSample>& h = history.samples();
  std::vector<NominalState> xs(h.size());
  for (std::size_t k = 0; k < h.size(); ++k) xs[k] = h[k].x_upd;
  for (std::size_t k = h.size(); k-- > 1;) {
    const auto s =
        smooth_step(h[k - 1].x_upd, h[k - 1].P_upd, h[k].phi, h[k].x_pred, h[k].P_pred, xs[k]);
    // A singular prediction leaves entry k − 1 at its filtered state.
    if (s) xs[k - 1] = *s;
  }
  return xs;
}

}  // namespace vexo::fusion
