#include "analysis/gps_accel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/corners.h"
#include "analysis/dist.h"
#include "analysis/resample.h"
#include "base/numbers.h"
#include "data/position_source.h"

namespace vexo {

namespace {

constexpr double kKmhPerMs = 3.6;
constexpr double kSlopeHalfWidthM = 15.0;
constexpr double kRateHalfWidthS = 0.25;
constexpr double kSlopeClamp = 0.35;
constexpr double kMinSxx = 1e-12;
// Below this share of Σ(x − ref)², the running Σ(x − x̄)² has lost too many digits to the
// subtraction to be trusted: such a window is summed again directly.
constexpr double kRunningSxxTrust = 1e-9;

// The textbook two passes over one window (means, then centred products).
double direct_window_slope(std::span<const double> x, std::span<const double> y, std::size_t lo,
                           std::size_t hi) {
  double sum_x = 0.0;
  double sum_y = 0.0;
  std::size_t m = 0;
  for (std::size_t l = lo; l <= hi; ++l) {
    if (!std::isfinite(y[l])) continue;
    sum_x += x[l];
    sum_y += y[l];
    ++m;
  }
  if (m < 2) return std::numeric_limits<double>::quiet_NaN();
  const double mean_x = sum_x / static_cast<double>(m);
  const double mean_y = sum_y / static_cast<double>(m);
  double sxy = 0.0;
  double sxx = 0.0;
  for (std::size_t l = lo; l <= hi; ++l) {
    if (!std::isfinite(y[l])) continue;
    const double dx = x[l] - mean_x;
    sxy += dx * (y[l] - mean_y);
    sxx += dx * dx;
  }
  return sxx > kMinSxx ? sxy / sxx : std::numeric_limits<double>::quiet_NaN();
}

// Sums over the window's finite samples, taken about a reference point inside the window so
// that offsets such as epoch times or long distances do not swamp the spread. The reference
// is picked again whenever the window empties, and the sums are rebuilt once the window has
// moved wholly past the samples of the previous rebuild, which bounds both the distance to
// the reference and the rounding left behind by removals.
struct SlopeSums {
  double ref_x = 0.0;
  double ref_y = 0.0;
  double count = 0.0;
  double sx = 0.0;
  double sy = 0.0;
  double sxx = 0.0;
  double sxy = 0.0;
  std::size_t non_finite_x = 0;  // finite y at an x that is not: the window's slope is NaN

  void clear() { *this = SlopeSums{}; }

  void add(double x, double y) {
    if (!std::isfinite(y)) return;
    if (!std::isfinite(x)) {
      ++non_finite_x;
      return;
    }
    if (count == 0.0) {
      ref_x = x;
      ref_y = y;
    }
    const double dx = x - ref_x;
    const double dy = y - ref_y;
    count += 1.0;
    sx += dx;
    sy += dy;
    sxx += dx * dx;
    sxy += dx * dy;
  }

  void remove(double x, double y) {
    if (!std::isfinite(y)) return;
    if (!std::isfinite(x)) {
      --non_finite_x;
      return;
    }
    count -= 1.0;
    if (count == 0.0) {
      const std::size_t bad = non_finite_x;
      clear();
      non_finite_x = bad;
      return;
    }
    const double dx = x - ref_x;
    const double dy = y - ref_y;
    sx -= dx;
    sy -= dy;
    sxx -= dx * dx;
    sxy -= dx * dy;
  }
};

}  // namespace

std::vector<double> windowed_slope(std::span<const double> x, std::span<const double> y, double h) {
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<double> out(n, std::numeric_limits<double>::quiet_NaN());
  if (n == 0) return out;
  // The window is [lo, hi]; sample j is in the sums exactly when lo ≤ j ≤ hi.
  std::size_t lo = 0;
  std::size_t hi = 0;
  SlopeSums sums;
  sums.add(x[0], y[0]);
  std::size_t rebuilt_end = 1;  // one past the last sample of the latest rebuild
  for (std::size_t i = 0; i < n; ++i) {
    while (lo < n && x[i] - h > x[lo]) {
      if (lo <= hi) sums.remove(x[lo], y[lo]);
      ++lo;
    }
    while (hi + 1 < n && x[hi + 1] <= x[i] + h) {
      ++hi;
      if (hi >= lo) sums.add(x[hi], y[hi]);
    }
    if (lo > hi) continue;
    if (lo >= rebuilt_end) {
      // Every sample summed since the last rebuild comes after it, so each sample takes part
      // in one rebuild at most.
      sums.clear();
      for (std::size_t l = lo; l <= hi; ++l) sums.add(x[l], y[l]);
      rebuilt_end = hi + 1;
    }
    if (sums.non_finite_x > 0 || sums.count < 2.0) continue;
    if (x[lo] == x[hi]) continue;  // x does not decrease: the window has no spread at all
    const double sxx = sums.sxx - sums.sx * sums.sx / sums.count;
    if (sxx < kRunningSxxTrust * sums.sxx || sxx <= 2.0 * kMinSxx) {
      out[i] = direct_window_slope(x, y, lo, hi);
      continue;
    }
    const double sxy = sums.sxy - sums.sx * sums.sy / sums.count;
    out[i] = sxy / sxx;
  }
  return out;
}

std::optional<std::vector<double>> channel_on_time_base(const Dataset& ds, std::string_view name,
                                                        std::span<const double> times,
                                                        double factor) {
  const auto index = find_channel(ds, name);
  if (!index) return std::nullopt;
  const Channel& ch = ds.channels[*index];
  if (ch.values.empty()) return std::nullopt;
  const std::span<const double> own_times = effective_time(ds, ch);
  if (ch.values.size() != own_times.size() || ch.values.size() == 1) return std::nullopt;
  std::vector<double> calibrated(ch.values.size());
  for (std::size_t i = 0; i < calibrated.size(); ++i) {
    calibrated[i] = shown_value(ch, ch.values[i]) * factor;
  }
  return resample_linear(own_times, calibrated, times);
}

namespace {

std::optional<std::string> altitude_channel_name(const Dataset& ds, std::string_view lat_name) {
  if (lat_name.ends_with("lat")) {
    std::string same_source(lat_name.substr(0, lat_name.size() - 3));
    same_source += "alt";
    if (auto name = resolve_channel_name(ds, same_source)) return name;
  }
  for (std::string_view candidate : {"gps_alt", "height", "altitude"}) {
    if (auto name = resolve_channel_name(ds, candidate)) return name;
  }
  return std::nullopt;
}

// Rise over run along the path, 0 where the altitude cannot tell it.
std::vector<double> path_slope(const Dataset& ds, const LapPath& path,
                               const std::optional<std::string>& altitude) {
  std::vector<double> slope(path.t.size(), 0.0);
  if (!altitude) return slope;
  const auto z = channel_on_time_base(ds, *altitude, path.t, 1.0);
  if (!z) return slope;
  const std::vector<double> rise = windowed_slope(path.s, *z, kSlopeHalfWidthM);
  for (std::size_t k = 0; k < rise.size() && k < slope.size(); ++k) {
    slope[k] = std::isfinite(rise[k]) ? std::clamp(rise[k], -kSlopeClamp, kSlopeClamp) : 0.0;
  }
  return slope;
}

// Horizontal speed (m/s) at the path's fixes.
std::vector<double> path_speed(const Dataset& ds, const LapPath& path) {
  if (auto speed = speed_series_kmh(ds)) {
    std::vector<double> v(path.t.size());
    for (std::size_t k = 0; k < v.size(); ++k) {
      v[k] = interpolate_sorted(speed->times, speed->kmh, path.t[k]) / kKmhPerMs;
    }
    return v;
  }
  return windowed_slope(path.t, path.s, kRateHalfWidthS);
}

}  // namespace

std::optional<GpsAccelResult> compute_gps_accelerations(const Dataset& ds) {
  if (ds.time.empty()) return std::nullopt;
  const auto [lat_name, lng_name] = best_position_channel_names(ds);
  auto path = build_lap_path(ds, ds.time.front(), ds.time.back(), lat_name, lng_name);
  if (!path) return std::nullopt;
  const std::size_t n = path->t.size();

  GpsAccelResult out;
  out.altitude_channel = altitude_channel_name(ds, lat_name);
  const std::vector<double> slope = path_slope(ds, *path, out.altitude_channel);
  std::vector<double> theta(n);
  for (std::size_t k = 0; k < n; ++k) theta[k] = std::atan(slope[k]);

  const std::vector<double> v = path_speed(ds, *path);
  std::vector<double> along_road(std::min(v.size(), theta.size()));
  for (std::size_t k = 0; k < along_road.size(); ++k) along_road[k] = v[k] / std::cos(theta[k]);
  const std::vector<double> a = windowed_slope(path->t, along_road, kRateHalfWidthS);
  const std::vector<double> curvature = path_curvature_at_samples(*path);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  out.a_long_g.resize(n);
  out.a_lat_g.resize(n);
  out.slope_pct.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double ak = k < a.size() ? a[k] : nan;
    const double vk = k < v.size() ? v[k] : nan;
    const double kappa = k < curvature.size() ? curvature[k] : nan;
    out.a_long_g[k] = (ak + kGravity * std::sin(theta[k])) / kGravity;
    out.a_lat_g[k] = vk * vk * kappa / kGravity;
    out.slope_pct[k] = slope[k] * 100.0;
  }
  out.times = std::move(path->t);
  return out;
}

void store_gps_accel_channels(Dataset& ds, const GpsAccelResult& result) {
  const SharedTime times = to_samples(result.times);
  set_computed_channel(ds, "gps_a_long", to_samples(result.a_long_g), times, "g");
  set_computed_channel(ds, "gps_a_lat", to_samples(result.a_lat_g), times, "g");
  set_computed_channel(ds, "gps_slope", to_samples(result.slope_pct), times, "%");
}

}  // namespace vexo
