/*
 * Computes where a GPS satellite was, and how far off its clock was, when it sent a signal, from
 * one broadcast ephemeris. nearest_ephemeris picks the record closest to a given time.
 * satellite_position_clock then solves the orbit twice: a first pass gives the clock offset that
 * corrects the transmission time, and a second gives the position at that corrected time.
 */
#include "rtk/satellite_position.h"

#include <cmath>

namespace vexo::rtk {

namespace {

constexpr double kGpsGm = 3.986005e14;                   // m^3/s^2
constexpr double kRelativisticFactor = 4.442807633e-10;  // s/m^1/2
constexpr double kEphemerisWeekStart = 315964800;        // 1980-01-06 from 1970-01-01
constexpr double kEphemerisWeekSeconds = 604800;
constexpr double kEphemerisAgeLimit = 7500;

// Kepler's equation by ten fixed-point steps: each shrinks the error by the eccentricity
// (below 0.03 for GPS), so no convergence test is needed.
double eccentric_anomaly(double mean_anomaly, double e) {
  double ea = mean_anomaly;
  for (int k = 0; k < 10; ++k) ea = mean_anomaly + e * std::sin(ea);
  return ea;
}

// A quadratic in the time since toc, less a relativistic term that follows the eccentric anomaly,
// so `ea` must belong to the same instant as `t`.
double clock_offset(const rinex::GpsEphemeris& eph, double t, double ea) {
  const double dt = t - eph.toc;
  return eph.af0 + eph.af1 * dt + eph.af2 * dt * dt -
         kRelativisticFactor * eph.e * eph.sqrt_a * std::sin(ea);
}

}  // namespace

SatelliteState satellite_position_clock(const rinex::GpsEphemeris& eph, double t,
                                        double pseudorange) {
  // Reception time less the travel time: a pseudorange of 21000000 m takes off about 0.07 s.
  const double t0 = t - pseudorange / kGpsSpeedOfLight;
  const double a = eph.sqrt_a * eph.sqrt_a;
  const double n = std::sqrt(kGpsGm / (a * a * a)) + eph.delta_n;
  double ea = eccentric_anomaly(eph.m0 + n * (t0 - eph.toe), eph.e);
  // The clock offset dates the transmission on the GPS scale, then the orbit is taken there.
  const double t1 = t0 - clock_offset(eph, t0, ea);
  const double tk = t1 - eph.toe;
  ea = eccentric_anomaly(eph.m0 + n * tk, eph.e);

  const double sin_e = std::sin(ea), cos_e = std::cos(ea);
  const double nu = std::atan2(std::sqrt(1 - eph.e * eph.e) * sin_e, cos_e - eph.e);
  const double phi = nu + eph.omega;
  const double sin_2phi = std::sin(2 * phi), cos_2phi = std::cos(2 * phi);
  const double u = phi + eph.cus * sin_2phi + eph.cuc * cos_2phi;
  const double r = a * (1 - eph.e * cos_e) + eph.crs * sin_2phi + eph.crc * cos_2phi;
  const double i = eph.i0 + eph.idot * tk + eph.cis * sin_2phi + eph.cic * cos_2phi;
  // omega0 refers to the start of the GPS week, so the node needs toe as seconds into its week:
  // 7200 s into any week gives 7200. fmod keeps the sign of a toe before 1980, hence the lift
  // below.
  double week_seconds = std::fmod(eph.toe - kEphemerisWeekStart, kEphemerisWeekSeconds);
  if (week_seconds < 0) week_seconds += kEphemerisWeekSeconds;
  const double node = eph.omega0 + (eph.omega_dot - kGpsEarthRotationRate) * tk -
                      kGpsEarthRotationRate * week_seconds;

  const double xp = r * std::cos(u), yp = r * std::sin(u);
  const double sin_node = std::sin(node), cos_node = std::cos(node);
  const double cos_i = std::cos(i);
  // Earth-fixed axes as they stood at transmission; the earth's turn during the signal's flight is
  // not included.
  return {.position = {xp * cos_node - yp * cos_i * sin_node, xp * sin_node + yp * cos_i * cos_node,
                       yp * std::sin(i)},
          .clock = clock_offset(eph, t1, ea)};
}

// The pointer refers into `table` and lasts only as long as that record. It is null for an unknown
// satellite or when no record lies within kEphemerisAgeLimit; of two equally near records the
// earlier in the list wins.
const rinex::GpsEphemeris* nearest_ephemeris(const rinex::EphemerisTable& table, std::uint8_t prn,
                                             double t) {
  const auto it = table.find(prn);
  if (it == table.end()) return nullptr;
  const rinex::GpsEphemeris* best = nullptr;
  double best_age = 0;
  for (const rinex::GpsEphemeris& eph : it->second) {
    if (eph.toe - t > kEphemerisAgeLimit) break;  // sorted by toe: the rest are farther
    const double age = std::abs(eph.toe - t);
    if (age <= kEphemerisAgeLimit && (best == nullptr || age < best_age)) {
      best = &eph;
      best_age = age;
    }
  }
  return best;
}

}  // namespace vexo::rtk
