/*
 * Solves one epoch's receiver position and clock by weighted least squares on code pseudoranges.
 * The two codes of each satellite are first merged into one range kept in `usable`. Each iteration
 * then rebuilds `fitted` from that list for the current position estimate, sums the 4x4 normal
 * equations and moves the estimate by their solution. The loop ends on a small step or at its
 * iteration limit, and the last `fitted` list yields the rms that decides whether a solution is
 * given.
 */
#include "rtk/spp_epoch.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "rtk/satellite_position.h"
#include "rtk/troposphere.h"

namespace vexo::rtk {

namespace {

constexpr double kL1L2Gamma = 1.6469444444444445;  // (f1 / f2)^2
constexpr double kL1L2GammaMinusOne = 0.6469444444444445;
constexpr double kMinPseudorange = 15000000;
constexpr double kMaxPseudorange = 50000000;
constexpr int kMaxSppIterations = 8;
constexpr double kSppConvergedStep = 1e-4;              // metres
constexpr double kElevationMask = 0.17453292519943295;  // 10 degrees
constexpr int kFirstMaskedIteration = 2;  // low satellites help the first steps from afar
// Radians. It matters only in the unmasked steps, where a poor estimate can put a satellite below
// its horizon.
constexpr double kElevationFloor = 0.05;
constexpr double kWeightFloor = 0.01;
// Position and clock are four unknowns; a fifth satellite leaves the residuals something to
// disagree about, so the rms can reveal a bad fit.
constexpr std::size_t kMinSppSatellites = 5;
constexpr double kMaxSppRms = 30;  // metres

using Vec3 = Eigen::Vector3d;

Vec3 to_vec3(const Ecef& p) {
  return {p[0], p[1], p[2]};
}

// Measured minus modelled range, in metres: the satellite clock is in seconds and needs the factor
// c, while `receiver_clock` is already in metres.
double spp_residual(const SppScratch::Fitted& sat, const Vec3& receiver, double receiver_clock,
                    double zenith_delay, double* range = nullptr) {
  const double rho = (to_vec3(sat.position) - receiver).norm();
  if (range != nullptr) *range = rho;
  return sat.pseudorange - (rho + receiver_clock - kGpsSpeedOfLight * sat.clock +
                            tropo_slant_delay(zenith_delay, sat.sin_elevation));
}

// The iteration's satellites as seen from `receiver` (geodetic `g`); the mask drops low
// ones when `masked`.
void fit_satellites(const rinex::EphemerisTable& table, double t, const Vec3& receiver,
                    const Geodetic& g, bool masked, SppScratch& s) {
  const double sin_lat = std::sin(g.lat), cos_lat = std::cos(g.lat);
  const double sin_lon = std::sin(g.lon), cos_lon = std::cos(g.lon);
  s.fitted.clear();
  for (const SppScratch::Usable& u : s.usable) {
    const rinex::GpsEphemeris* eph = nearest_ephemeris(table, u.prn, t);
    if (eph == nullptr) continue;
    const SatelliteState sat = satellite_position_clock(*eph, t, u.pseudorange);
    const Vec3 at_send = to_vec3(sat.position);
    // The Earth turns while the signal travels, so the position is rotated into the axes of the
    // reception time. For 22000 km the travel takes 0.073 s and the angle is 5.4e-6 rad, over 100
    // m at orbit height near the equatorial plane.
    const double theta = kGpsEarthRotationRate * (at_send - receiver).norm() / kGpsSpeedOfLight;
    const double sin_t = std::sin(theta), cos_t = std::cos(theta);
    const Vec3 turned(at_send.x() * cos_t + at_send.y() * sin_t,
                      at_send.y() * cos_t - at_send.x() * sin_t, at_send.z());
    const Vec3 d = turned - receiver;
    const double east = -sin_lon * d.x() + cos_lon * d.y();
    const double north = -sin_lat * cos_lon * d.x() - sin_lat * sin_lon * d.y() + cos_lat * d.z();
    const double up = cos_lat * cos_lon * d.x() + cos_lat * sin_lon * d.y() + sin_lat * d.z();
    const double elevation = std::atan2(up, std::sqrt(east * east + north * north));
    if (masked && elevation < kElevationMask) continue;
    s.fitted.push_back({.position = {turned.x(), turned.y(), turned.z()},
                        .clock = sat.clock,
                        .sin_elevation = std::sin(std::max(elevation, kElevationFloor)),
                        .pseudorange = u.pseudorange});
  }
}

}  // namespace

SppEpochFit solve_spp_epoch(const rinex::ObsEpoch& epoch, const rinex::EphemerisTable& table,
                            const Ecef& start, SppScratch& s) {
  SppEpochFit out;
  s.usable.clear();
  for (const rinex::SatObs& sat : epoch.sats) {
    if (!sat.p2) continue;
    // The ionospheric delay on L2 is gamma times that on L1, so it cancels here. With a true range
    // of 20000000 m and 10 m of delay on L1, c1 is 20000010, p2 is 20000016.47 and p comes back as
    // 20000000.
    const double p = (kL1L2Gamma * sat.c1 - *sat.p2) / kL1L2GammaMinusOne;
    // A NaN fails both comparisons and is dropped too.
    if (p >= kMinPseudorange && p <= kMaxPseudorange) s.usable.push_back({sat.prn, p});
  }
  if (s.usable.size() < kMinSppSatellites) return out;

  Vec3 receiver = to_vec3(start);
  double receiver_clock = 0;  // metres
  for (int k = 0; k < kMaxSppIterations; ++k) {
    out.iterations = k + 1;
    const Geodetic g = ecef_to_geodetic({receiver.x(), receiver.y(), receiver.z()});
    fit_satellites(table, epoch.time, receiver, g, k >= kFirstMaskedIteration, s);
    if (s.fitted.size() < kMinSppSatellites) return out;
    const double zenith_delay = tropo_zenith_delay(g.h);
    Eigen::Matrix4d normal = Eigen::Matrix4d::Zero();
    Eigen::Vector4d rhs = Eigen::Vector4d::Zero();
    for (const SppScratch::Fitted& sat : s.fitted) {
      double rho = 0;
      const double v = spp_residual(sat, receiver, receiver_clock, zenith_delay, &rho);
      const Vec3 d = to_vec3(sat.position) - receiver;
      // Derivatives of the modelled range by receiver x, y, z and clock: moving towards the
      // satellite shortens the range, hence the minus signs.
      const Eigen::Vector4d row(-d.x() / rho, -d.y() / rho, -d.z() / rho, 1);
      // Low satellites count less: 30 degrees of elevation weighs 0.25, and the floor takes over
      // below about 5.7 degrees.
      const double w = std::max(sat.sin_elevation * sat.sin_elevation, kWeightFloor);
      normal.noalias() += w * row * row.transpose();
      rhs += w * v * row;
    }
    Eigen::Matrix4d inverse;
    bool invertible = false;
    // Threshold 0: only an exactly singular matrix is refused.
    normal.computeInverseWithCheck(inverse, invertible, 0.0);
    if (!invertible) return out;
    const Eigen::Vector4d step = inverse * rhs;
    receiver += step.head<3>();
    receiver_clock += step[3];
    // Only the position is tested, because the clock enters the model linearly and is solved
    // afresh with each step.
    if (step.head<3>().norm() < kSppConvergedStep) break;
  }

  const double zenith_delay =
      tropo_zenith_delay(ecef_to_geodetic({receiver.x(), receiver.y(), receiver.z()}).h);
  double sum = 0;
  for (const SppScratch::Fitted& sat : s.fitted) {
    const double v = spp_residual(sat, receiver, receiver_clock, zenith_delay);
    sum += v * v;
  }
  const double rms = std::sqrt(sum / static_cast<double>(s.fitted.size()));
  // The finite test is needed because a NaN rms would pass the comparison.
  if (!std::isfinite(rms) || rms > kMaxSppRms) return out;
  out.solution = SppSolution{.time = epoch.time,
                             .x = receiver.x(),
                             .y = receiver.y(),
                             .z = receiver.z(),
                             .satellites = s.fitted.size(),
                             .rms = rms};
  return out;
}

}  // namespace vexo::rtk
