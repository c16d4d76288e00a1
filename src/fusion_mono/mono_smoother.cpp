#include "fusion_mono/mono_smoother.h"

#include <Eigen/LU>
#include <cmath>

#include "fusion_mono/mono_updates.h"

namespace vexo::fusion {

namespace {

// xs − x_pred in the error-state order; the attitude as the shortest rotation from the
// predicted to the smoothed one, in body axes.
Vec15 state_difference(const NominalState& xs, const NominalState& x_pred) {
  Vec15 d;
  d.segment<3>(kPos) = xs.p - x_pred.p;
  d.segment<3>(kVel) = xs.v - x_pred.v;
  d.segment<3>(kAccBias) = xs.ba - x_pred.ba;
  d.segment<3>(kGyroBias) = xs.bg - x_pred.bg;
  const Quat e = conjugate(x_pred.q) * xs.q;
  Vec3 ve(e.x, e.y, e.z);
  if (e.w < 0) ve = -ve;
  const double n2 = ve.squaredNorm();
  d.segment<3>(kAtt) =
      n2 > 0 ? Vec3(ve / std::sqrt(n2) * (2 * std::atan2(std::sqrt(n2), std::abs(e.w))))
             : Vec3::Zero();
  return d;
}

}  // namespace

std::optional<NominalState> smooth_step(const NominalState& x_upd_prev, const Mat15& P_upd_prev,
                                        const Mat15& phi, const NominalState& x_pred,
                                        const Mat15& P_pred, const NominalState& xs_k) {
  // PartialPivLU goes on past a zero pivot without a word: look at U's diagonal.
  const Eigen::PartialPivLU<Mat15> lu(P_pred);
  if ((lu.matrixLU().diagonal().array() == 0.0).any()) return std::nullopt;
  // C Δ with C = P_upd Φᵀ P_pred⁻¹, as a solve and two matrix-vector products.
  const Vec15 u = lu.solve(state_difference(xs_k, x_pred));
  const Vec15 delta = P_upd_prev * (phi.transpose() * u);
  NominalState xs = x_upd_prev;
  inject_error(xs, delta);
  return xs;
}

}  // namespace vexo::fusion
