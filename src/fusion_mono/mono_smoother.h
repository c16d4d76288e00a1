#pragma once
// One backward step of the single-antenna smoother (Rauch-Tung-Striebel on the error state).

#include <optional>

#include "fusion_mono/mono_state.h"

namespace vexo::fusion {

// The smoothed state of entry k − 1 from the smoothed state `xs_k` of entry k: `x_upd_prev`
// and `P_upd_prev` are entry k − 1's filtered values, `phi`, `x_pred` and `P_pred` entry
// k's transition and prediction. None when P_pred is singular (the step is then skipped).
std::optional<NominalState> smooth_step(const NominalState& x_upd_prev, const Mat15& P_upd_prev,
                                        const Mat15& phi, const NominalState& x_pred,
                                        const Mat15& P_pred, const NominalState& xs_k);

}  // namespace vexo::fusion
