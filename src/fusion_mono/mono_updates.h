#pragma once
// The measurement updates of the single-antenna filter: the gate, the gain, the correction of
// the nominal state and the Joseph form of the covariance.

#include <Eigen/Core>

#include "fusion_mono/mono_state.h"

namespace vexo::fusion {

// Folds a correction into the nominal state; the attitude turns on the right by exp(δθ).
void inject_error(NominalState& x, const Vec15& dx);

// One measurement of M components (2 or 3), dropped when S is singular or when the
// innovation's normalised square per component is above `gate` or not finite. True when
// applied.
template <int M>
bool vector_update(MonoFilter& filter, const Eigen::Matrix<double, M, 15>& H,
                   const Eigen::Matrix<double, M, 1>& y, const Eigen::Matrix<double, M, M>& R,
                   double gate);

// One scalar measurement with variance r, gated by the filter's chi-square gate.
bool scalar_update(MonoFilter& filter, const Eigen::Matrix<double, 1, 15>& h, double y, double r);

}  // namespace vexo::fusion
