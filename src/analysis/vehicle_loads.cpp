/*
 * Estimates grip use, the load on each wheel and the front axle's share at every sample of the
 * session's GPS path. Speed, curvature and accelerations are first brought onto the path's times,
 * so the final loop combines them by index. Accelerations come from the best source present, and
 * the result says which kind was used. A further channel comparing measured yaw rate with the
 * path's own turning is added only when a yaw rate exists.
 */
#include "analysis/vehicle_loads.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>

#include "analysis/corners.h"
#include "analysis/dist.h"
#include "analysis/gps_accel.h"
#include "base/numbers.h"
#include "data/position_source.h"

namespace vexo {
namespace {

constexpr double kMs2ToG = 0.10197162129779283;  // 1 / 9.80665

// The whole session's GPS path, from the first to the last time of the time base.
std::optional<LapPath> session_gps_path(const Dataset& ds) {
  // front() and back() below need at least one time.
  if (ds.time.empty()) return std::nullopt;
  const auto [lat, lng] = best_position_channel_names(ds);
  return build_lap_path(ds, ds.time.front(), ds.time.back(), lat, lng);
}

// Central difference of y over t, one-sided at the ends; NaN where time does not advance.
std::vector<double> central_difference(std::span<const double> t, std::span<const double> y) {
  // y must be at least as long as t. For times 0, 1, 3 and values 0, 2, 8 the slopes are 2, 8/3
  // and 3. A single sample has no time step and stays NaN.
  const std::size_t n = t.size();
  std::vector<double> out(n, kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = std::min(i + 1, n - 1);
    const std::size_t k = i == 0 ? 0 : i - 1;
    const double dt = t[j] - t[k];
    if (dt > 0) out[i] = (y[j] - y[k]) / dt;
  }
  return out;
}

// Speed in m/s at each path sample: the session's speed series interpolated and divided by 3.6, or
// else the slope of the path's distance over time.
std::vector<double> speed_on_path(const Dataset& ds, const LapPath& path) {
  if (const auto speed = speed_series_kmh(ds)) {
    std::vector<double> v;
    v.reserve(path.t.size());
    for (double t : path.t) v.push_back(interpolate_sorted(speed->times, speed->kmh, t) / 3.6);
    return v;
  }
  return central_difference(path.t, path.s);
}

// The load formulas rely on these signs: positive ax moves load to the rear, positive ay moves it
// to the right wheels.
struct Accelerations {
  std::vector<double> ax;  // g, positive forward
  std::vector<double> ay;  // g, positive to the left
  AccelSource source = AccelSource::GpsTrajectory;
};

// The two channels of a fused source are taken together or not at all.
std::optional<Accelerations> fused_pair(const Dataset& ds, std::span<const double> t,
                                        std::string_view lon, std::string_view lat, double factor,
                                        AccelSource source) {
  // factor brings the channel to g: 1 when it is already in g, kMs2ToG when it is in m/s².
  auto ax = channel_on_time_base(ds, lon, t, factor);
  if (!ax) return std::nullopt;
  auto ay = channel_on_time_base(ds, lat, t, factor);
  if (!ay) return std::nullopt;
  return Accelerations{std::move(*ax), std::move(*ay), source};
}

// Sources are tried in a fixed order and the first that qualifies supplies both axes, so the two
// never come from different sources.
Accelerations accelerations(const Dataset& ds, const LapPath& path, std::span<const double> v,
                            std::span<const double> curvature) {
  const std::span<const double> t = path.t;
  if (auto a = fused_pair(ds, t, "fus_glon", "fus_glat", 1.0, AccelSource::LoggerFusion)) {
    return std::move(*a);
  }
  if (auto a =
          fused_pair(ds, t, "fused_a_long", "fused_a_lat", kMs2ToG, AccelSource::KalmanFusion)) {
    return std::move(*a);
  }
  // The lengths must match because these values are paired with the path samples by index.
  if (auto gps = compute_gps_accelerations(ds);
      gps && gps->a_long_g.size() == t.size() && gps->a_lat_g.size() == t.size()) {
    return {std::move(gps->a_long_g), std::move(gps->a_lat_g), AccelSource::GpsTrajectory};
  }
  // Last resort, from the path alone: the slope of speed and v²·curvature. At 20 m/s on a
  // curvature of 0.02 per metre that is 8 m/s², about 0.82 g. It is reported as GpsTrajectory too,
  // through the field's default.
  Accelerations a;
  a.ax = central_difference(t, v);
  for (double& x : a.ax) x /= kGravity;
  a.ay.resize(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) a.ay[i] = v[i] * v[i] * curvature[i] / kGravity;
  return a;
}

// The first name that yields a series wins. Values are taken unscaled and later compared with °/s,
// so a name added here must carry that unit and the same sign as the curvature.
std::optional<std::vector<double>> yaw_rate(const Dataset& ds, std::span<const double> t) {
  for (std::string_view name : {"fus_yawrate", "fused_yaw_rate", "bno_gz", "qmi_gz"}) {
    if (auto r = channel_on_time_base(ds, name, t, 1.0)) return r;
  }
  return std::nullopt;
}

// The profile as the model uses it: every value kept within what makes the model meaningful.
struct ClampedProfile {
  double f, m, h, wheelbase, track, grip;
};
// Wheelbase, track and grip are divisors and must stay above zero. The grip test is written so
// that a NaN also falls back to 0.05.
ClampedProfile clamp_profile(const VehicleConfig& p) {
  return {std::clamp(p.front_mass_pct / 100.0, 0.05, 0.95),
          std::max(p.mass_kg, 1.0),
          std::max(p.cg_height_m, 0.01),
          std::max(p.wheelbase_m, 0.5),
          std::max(p.track_m, 0.5),
          p.grip_g > 0.05 ? p.grip_g : 0.05};
}

}  // namespace

// These are the instants of the samples in vehicle_load_channels, since both build the same path.
std::optional<std::vector<double>> gps_path_times(const Dataset& ds) {
  auto path = session_gps_path(ds);
  if (!path) return std::nullopt;
  return std::move(path->t);
}

std::optional<VehicleLoadResult> vehicle_load_channels(const Dataset& ds,
                                                       const VehicleConfig& profile) {
  const auto path = session_gps_path(ds);
  if (!path) return std::nullopt;
  const std::size_t n = path->t.size();
  const std::vector<double> v = speed_on_path(ds, *path);
  const std::vector<double> curvature = path_curvature_at_samples(*path);
  const Accelerations acc = accelerations(ds, *path, v, curvature);
  const ClampedProfile p = clamp_profile(profile);

  std::vector<double> grip(n, kNaN), fl(n, kNaN), fr(n, kNaN), rl(n, kNaN), rr(n, kNaN),
      front(n, kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    const double ax = i < acc.ax.size() ? acc.ax[i] : kNaN;
    const double ay = i < acc.ay.size() ? acc.ay[i] : kNaN;
    // Without both accelerations the sample stays NaN in all six channels.
    if (!std::isfinite(ax) || !std::isfinite(ay)) continue;
    grip[i] = 100.0 * std::sqrt(ax * ax + ay * ay) / p.grip;
    // Example: 1000 kg, half on the front, centre of gravity at 0.5 m, wheelbase 2.5 m, track 1.5
    // m, ax −1 g, ay 0.6 g. Transfers are −200 kg and 200 kg, the bases 350 front and 150 rear,
    // each lateral share 50. The wheels carry 300, 400, 100 and 200 kg, so the front holds 70 %.
    const double transfer_long = ax * p.m * p.h / p.wheelbase;
    const double transfer_lat = ay * p.m * p.h / p.track;
    const double front_base = (p.m * p.f - transfer_long) / 2.0;
    const double front_share = transfer_lat * p.f / 2.0;
    const double rear_base = (p.m * (1.0 - p.f) + transfer_long) / 2.0;
    const double rear_share = transfer_lat * (1.0 - p.f) / 2.0;
    // A lifted wheel reads zero and its deficit is not passed on, so the four can add up to more
    // than the mass. The front share therefore divides by their actual sum.
    fl[i] = std::max(front_base - front_share, 0.0);
    fr[i] = std::max(front_base + front_share, 0.0);
    rl[i] = std::max(rear_base - rear_share, 0.0);
    rr[i] = std::max(rear_base + rear_share, 0.0);
    const double total = fl[i] + fr[i] + rl[i] + rr[i];
    if (total > 0) front[i] = 100.0 * (fl[i] + fr[i]) / total;
  }

  VehicleLoadResult out;
  out.source = acc.source;
  out.channels.push_back({"grip_use", "%", std::move(grip)});
  out.channels.push_back({"load_fl", "kg", std::move(fl)});
  out.channels.push_back({"load_fr", "kg", std::move(fr)});
  out.channels.push_back({"load_rl", "kg", std::move(rl)});
  out.channels.push_back({"load_rr", "kg", std::move(rr)});
  out.channels.push_back({"load_front", "%", std::move(front)});
  if (const auto r = yaw_rate(ds, path->t)) {
    std::vector<double> dbeta(n, kNaN);
    for (std::size_t i = 0; i < n && i < r->size(); ++i) {
      // Speed times curvature is the path's turn rate in rad/s, converted to °/s before
      // subtracting. 20 m/s at 0.02 per metre is 0.4 rad/s or 22.9 °/s, so a measured 25 leaves
      // 2.1.
      dbeta[i] = (*r)[i] - kRadToDeg * v[i] * curvature[i];
    }
    out.channels.push_back({"dbeta_dt", "°/s", std::move(dbeta)});
  }
  return out;
}

}  // namespace vexo
