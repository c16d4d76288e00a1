/*
 * Turns one measurement into a correction of the filter's state and covariance. Both update
 * functions form the innovation variance from P, test it against the gate, then hand the gain to
 * inject_error and joseph. A refused measurement returns false before either runs, so state and
 * covariance change together or not at all.
 */
#include "fusion_mono/mono_updates.h"

#include <cmath>

namespace vexo::fusion {

namespace {

// P ← (I − K H) P (I − K H)ᵀ + K R Kᵀ, kept exactly symmetric so that its upper triangle
// holds all of it.
template <int M>
void joseph(Mat15& P, const Eigen::Matrix<double, 15, M>& K, const Eigen::Matrix<double, M, 15>& H,
            const Eigen::Matrix<double, M, M>& R) {
  const Mat15 ikh = Mat15::Identity() - K * H;
  // This longer form holds for any gain K, unlike P − K H P, which needs the exact optimal one.
  const Mat15 next = ikh * P * ikh.transpose() + K * R * K.transpose();
  P = 0.5 * (next + next.transpose());
}

}  // namespace

void inject_error(NominalState& x, const Vec15& dx) {
  x.p += dx.segment<3>(kPos);
  x.v += dx.segment<3>(kVel);
  x.ba += dx.segment<3>(kAccBias);
  x.bg += dx.segment<3>(kGyroBias);
  x.q = x.q * rotation_quat(dx.segment<3>(kAtt));
}

template <int M>
bool vector_update(MonoFilter& filter, const Eigen::Matrix<double, M, 15>& H,
                   const Eigen::Matrix<double, M, 1>& y, const Eigen::Matrix<double, M, M>& R,
                   double gate) {
  static_assert(M == 2 || M == 3);
  // Serves both S and K, so it must come from P as it stood before joseph rewrites it.
  const Eigen::Matrix<double, 15, M> pht = filter.P * H.transpose();
  const Eigen::Matrix<double, M, M> S = H * pht + R;
  const double det = S.determinant();
  if (det == 0.0) return false;
  const Eigen::Matrix<double, M, M> s_inv = S.inverse();  // from the adjugate at these sizes
  // Dividing by M makes `gate` a limit per component: with M = 3 a raw square of 12 gives 4.
  const double d2 = y.dot(s_inv * y) / M;
  if (!std::isfinite(d2) || d2 > gate) return false;
  const Eigen::Matrix<double, 15, M> K = pht * s_inv;
  inject_error(filter.x, K * y);
  joseph<M>(filter.P, K, H, R);
  return true;
}

// The template's body lives in this source, so other sources can link only against these two
// sizes.
template bool vector_update<2>(MonoFilter&, const Eigen::Matrix<double, 2, 15>&,
                               const Eigen::Matrix<double, 2, 1>&,
                               const Eigen::Matrix<double, 2, 2>&, double);
template bool vector_update<3>(MonoFilter&, const Eigen::Matrix<double, 3, 15>&,
                               const Eigen::Matrix<double, 3, 1>&,
                               const Eigen::Matrix<double, 3, 3>&, double);

bool scalar_update(MonoFilter& filter, const Eigen::Matrix<double, 1, 15>& h, double y, double r) {
  const Vec15 pht = filter.P * h.transpose();
  const double s = h.dot(pht) + r;
  if (std::abs(s) < 1e-12) return false;
  const double d2 = y * y / s;
  if (!std::isfinite(d2) || d2 > filter.config.gate_chi2) return false;
  const Eigen::Matrix<double, 15, 1> K = pht / s;
  inject_error(filter.x, K * y);
  joseph<1>(filter.P, K, h, Eigen::Matrix<double, 1, 1>(r));
  return true;
}

}  // namespace vexo::fusion
