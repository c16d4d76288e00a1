#include "fusion_mono/mono_propagation.h"

#include <algorithm>
#include <cmath>

namespace vexo::fusion {

namespace {

constexpr double kGravity = 9.80665;

// Φ X, for a Φ made by mono_transition.
Mat15 transition_times(const Mat15& phi, const Mat15& x) {
  // Φ's identity blocks and the one scalar block (δp←δv = I dt) cost additions only; of the
  // 25 blocks, 6 need a product.
  const auto rows = [&](int b) { return x.middleRows<3>(b); };
  const auto block = [&](int r, int c) { return phi.block<3, 3>(r, c); };
  Mat15 out;
  out.middleRows<3>(kPos) = rows(kPos) + phi(kPos, kVel) * rows(kVel) +
                            block(kPos, kAtt) * rows(kAtt) + block(kPos, kAccBias) * rows(kAccBias);
  out.middleRows<3>(kVel) = rows(kVel) + block(kVel, kAtt) * rows(kAtt) +
                            block(kVel, kAccBias) * rows(kAccBias) +
                            block(kVel, kGyroBias) * rows(kGyroBias);
  out.middleRows<3>(kAtt) =
      block(kAtt, kAtt) * rows(kAtt) + block(kAtt, kGyroBias) * rows(kGyroBias);
  out.middleRows<3>(kAccBias) = rows(kAccBias);
  out.middleRows<3>(kGyroBias) = rows(kGyroBias);
  return out;
}

}  // namespace

double mono_step(std::span<const double> t, std::size_t i, std::size_t f) {
  const double dt = i == f ? t[std::min(f + 1, t.size() - 1)] - t[f] : t[i] - t[i - 1];
  return std::clamp(dt, 1e-4, 1.0);
}

ImuSample imu_at(const ImuSeries& imu, std::size_t i) {
  // A gap in a logger's channel is no reading, as an absent input is not: one NaN would
  // otherwise void the state and every output after it.
  const auto read = [i](const Series& s) {
    const double v = at(s, i, 0.0);
    return std::isfinite(v) ? v : 0.0;
  };
  ImuSample m;
  m.f = Vec3(read(imu.ax), read(imu.ay), read(imu.az));
  m.w = Vec3(read(imu.wx), read(imu.wy), read(imu.wz));
  return m;
}

Mat15 mono_transition(const NominalState& x, const ImuSample& m, double dt) {
  // A has five blocks (δp←δv = I, δv←δθ = F, δv←δb_a = −R, δθ←δθ = W, δθ←δb_g = −I); its
  // square has one path per block, so the series is written block by block.
  const Mat3 R = rotation_matrix(x.q);
  const Mat3 F = -R * skew(m.f - x.ba);
  const Mat3 W = -skew(m.w - x.bg);
  const Mat3 I = Mat3::Identity();
  const double h = 0.5 * dt * dt;
  Mat15 phi = Mat15::Identity();
  phi.block<3, 3>(kPos, kVel) = I * dt;
  phi.block<3, 3>(kPos, kAtt) = F * h;
  phi.block<3, 3>(kPos, kAccBias) = -R * h;
  phi.block<3, 3>(kVel, kAtt) = F * dt + (F * W) * h;
  phi.block<3, 3>(kVel, kAccBias) = -R * dt;
  phi.block<3, 3>(kVel, kGyroBias) = -F * h;
  phi.block<3, 3>(kAtt, kAtt) = I + W * dt + (W * W) * h;
  phi.block<3, 3>(kAtt, kGyroBias) = -I * dt - W * h;
  return phi;
}

Mat15 predict_covariance(const Mat15& P, const Mat15& phi, const MonoConfig& config, double dt) {
  // Φ P Φᵀ = (Φ (Φ P)ᵀ)ᵀ: two block-row passes instead of two dense products.
  const Mat15 phi_p = transition_times(phi, P);
  Mat15 next = transition_times(phi, phi_p.transpose()).transpose();
  const double q[4] = {config.sigma_acc * config.sigma_acc * dt,
                       config.sigma_gyro * config.sigma_gyro * dt,
                       config.sigma_acc_bias * config.sigma_acc_bias * dt,
                       config.sigma_gyro_bias * config.sigma_gyro_bias * dt};
  for (int b = 0; b < 4; ++b) {
    for (int j = 0; j < 3; ++j) next(kVel + 3 * b + j, kVel + 3 * b + j) += q[b];
  }
  return 0.5 * (next + next.transpose());
}

void strapdown(NominalState& x, const ImuSample& m, double dt) {
  const Mat3 R = rotation_matrix(x.q);
  const Vec3 a = R * (m.f - x.ba) + Vec3(0, 0, kGravity);
  x.p += x.v * dt + 0.5 * a * dt * dt;
  x.v += a * dt;
  x.q = x.q * rotation_quat((m.w - x.bg) * dt);
}

}  // namespace vexo::fusion
