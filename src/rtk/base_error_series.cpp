/*
 * Turns solved base positions into smoothed local error curves with summary statistics. Each
 * position is differenced from a reference and rotated into east, north and up; large errors, poor
 * fits and thin satellite counts are then dropped, and what remains is smoothed. Data moves as
 * parallel arrays sharing one index, so every filtering step must treat time and the three axes
 * alike. Solutions have to arrive in ascending time, because the smoothing windows only move
 * forward. Times stay on the GPS scale until the session comparison and the output, which are in
 * UTC.
 */
#include "rtk/base_error_series.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>

#include "i18n/i18n.h"
#include "rtk/utc_days.h"

namespace vexo::rtk {

namespace {

constexpr double kInconsistencyLimitM = 15.0;
constexpr double kMaxHorizontalErrorM = 12.0;
constexpr double kMaxVerticalErrorM = 20.0;
constexpr double kMaxRmsM = 8.0;
constexpr std::uint64_t kMinKeptSatellites = 5;
constexpr std::size_t kMinKeptSolutions = 10;
constexpr double kMinSmoothingS = 10.0;
constexpr double kMaxSmoothingS = 900.0;
constexpr double kCoverageMarginS = 60.0;
// NaN marks "nothing to compute"; every ordered comparison with it is false, so the validity mask
// rejects it without a special case.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The upper middle element of `scratch` in total order; reorders it.
double median_in_place(std::vector<double>& scratch) {
  if (scratch.empty()) return kNoValue;
  const auto mid = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
  // A plain `<` is not a valid ordering once a NaN is present, which nth_element requires;
  // strong_order ranks NaNs too. With four values the pick is index 2, the larger of the two
  // middle ones, not their average.
  std::nth_element(scratch.begin(), mid, scratch.end(),
                   [](double a, double b) { return std::strong_order(a, b) < 0; });
  return *mid;
}

double series_mean(std::span<const double> v) {
  if (v.empty()) return kNoValue;
  double sum = 0;
  for (double x : v) sum += x;
  return sum / static_cast<double>(v.size());
}

// The years a calendar date may hold (those of std::chrono::year).
constexpr std::int64_t kMinYear = -32767;
constexpr std::int64_t kMaxYear = 32767;

}  // namespace

double median_of(std::span<const double> values) {
  std::vector<double> scratch(values.begin(), values.end());
  return median_in_place(scratch);
}

// Takes the median of each axis separately, so the result need not equal one of the solved
// positions. With no solutions all three axes are NaN.
Ecef median_position(const std::vector<SppSolution>& solutions) {
  std::vector<double> scratch(solutions.size());
  Ecef out{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    for (std::size_t i = 0; i < solutions.size(); ++i) {
      const SppSolution& s = solutions[i];
      scratch[i] = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
    }
    out[axis] = median_in_place(scratch);
  }
  return out;
}

// Latitude and longitude are in radians and fix the local axes. At latitude 0 and longitude 0,
// east is d[1], north is d[2] and up is d[0].
Enu ecef_delta_to_enu(const Ecef& d, double lat, double lon) {
  const double sl = std::sin(lat);
  const double cl = std::cos(lat);
  const double so = std::sin(lon);
  const double co = std::cos(lon);
  return {-so * d[0] + co * d[1], -sl * co * d[0] - sl * so * d[1] + cl * d[2],
          cl * co * d[0] + cl * so * d[1] + sl * d[2]};
}

// Divides by the count rather than the count less one, so a single value gives 0 and not a
// division by zero.
double population_std_dev(std::span<const double> values) {
  if (values.empty()) return kNoValue;
  const double mean = series_mean(values);
  double sum = 0;
  for (double v : values) sum += (v - mean) * (v - mean);
  return std::sqrt(sum / static_cast<double>(values.size()));
}

double decimal_year(double utc_seconds) {
  const double whole = std::isnan(utc_seconds) ? 0.0 : std::trunc(utc_seconds);
  // Far past any calendar's range the instant reads as 1970-01-01, like a date out of range.
  constexpr double kLimit = 1e15;
  UtcDate date;
  // The bound comes before the cast because converting a double outside the int64 range is
  // undefined; infinities fail it as well.
  if (std::abs(whole) < kLimit) {
    const auto seconds = static_cast<std::int64_t>(whole);
    // Integer division rounds toward zero, so a negative remainder takes one more day off: -1 s
    // gives 0 - 1 = day -1, while -86400 s gives -1 with no remainder and stays there.
    date = utc_date_of_day(seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0));
    if (date.year < kMinYear || date.year > kMaxYear) date = UtcDate{};
  }
  return static_cast<double>(date.year) + static_cast<double>(date.day_of_year - 1) / 365.25;
}

std::vector<bool> valid_solution_mask(const std::vector<SppSolution>& solutions,
                                      std::span<const double> east, std::span<const double> north,
                                      std::span<const double> up) {
  std::vector<bool> keep(solutions.size(), false);
  for (std::size_t k = 0;
       k < solutions.size() && k < east.size() && k < north.size() && k < up.size(); ++k) {
    // The limits are strict, and a NaN error or rms fails them, so such a solution is dropped.
    keep[k] = std::abs(east[k]) < kMaxHorizontalErrorM &&
              std::abs(north[k]) < kMaxHorizontalErrorM && std::abs(up[k]) < kMaxVerticalErrorM &&
              solutions[k].rms < kMaxRmsM && solutions[k].satellites >= kMinKeptSatellites;
  }
  return keep;
}

std::vector<double> smooth_error_series(std::span<const double> times,
                                        std::span<const double> values, double window_s) {
  const std::size_t n = std::min(times.size(), values.size());
  // The index range [lo, hi) of the times within ±half of times[k]; both ends only move
  // forward as k does, so finding every range is linear.
  const auto for_each_window = [&](double half, auto&& use) {
    std::size_t lo = 0;
    std::size_t hi = 0;
    for (std::size_t k = 0; k < n; ++k) {
      while (lo < n && times[lo] < times[k] - half) ++lo;
      // Keeps the range from turning negative, since both callers use hi - lo as a length.
      hi = std::max(hi, lo);
      while (hi < n && times[hi] <= times[k] + half) ++hi;
      use(k, lo, hi);
    }
  };
  std::vector<double> medians(n, kNoValue);
  std::vector<double> scratch;
  // Medians come first so that a lone spike is discarded before averaging can spread it. Near
  // either end the window is simply cut short.
  for_each_window(window_s / 2, [&](std::size_t k, std::size_t lo, std::size_t hi) {
    scratch.assign(values.begin() + static_cast<std::ptrdiff_t>(lo),
                   values.begin() + static_cast<std::ptrdiff_t>(hi));
    medians[k] = median_in_place(scratch);
  });
  std::vector<double> out(n, kNoValue);
  // The mean runs over the medians with half the width: for a 60 s window, the median reaches 30 s
  // each way and the mean 15 s.
  for_each_window(window_s / 4, [&](std::size_t k, std::size_t lo, std::size_t hi) {
    out[k] = series_mean(std::span<const double>(medians).subspan(lo, hi - lo));
  });
  return out;
}

Result<BaseErrorSeries> base_error_series(const std::vector<SppSolution>& solutions,
                                          const std::optional<Ecef>& reference,
                                          bool absolute_wanted, double smoothing_s,
                                          double session_start, double session_end,
                                          std::vector<std::string>& notes) {
  const bool absolute_mode = absolute_wanted && reference.has_value();
  const Ecef r = absolute_mode ? *reference : median_position(solutions);
  const Geodetic g = ecef_to_geodetic(r);

  const std::size_t n = solutions.size();
  std::vector<double> ea(n);
  std::vector<double> na(n);
  std::vector<double> ua(n);
  for (std::size_t k = 0; k < n; ++k) {
    const SppSolution& s = solutions[k];
    const Enu e = ecef_delta_to_enu({s.x - r[0], s.y - r[1], s.z - r[2]}, g.lat, g.lon);
    ea[k] = e.east;
    na[k] = e.north;
    ua[k] = e.up;
  }

  BaseErrorSeries out;
  if (absolute_mode) {
    const double me = median_of(ea);
    const double mn = median_of(na);
    const double mu = median_of(ua);
    out.absolute = true;
    // Medians of 12, 9 and 8 m give an offset of 17 m, over the limit, so the series is recentred
    // on zero. This must precede the mask, whose limits are measured from zero and would otherwise
    // reject solutions for the shared offset.
    if (std::sqrt(me * me + mn * mn + mu * mu) > kInconsistencyLimitM) {
      notes.emplace_back(
          translate("Coordonnées officielles incohérentes avec les observations : correction "
                    "relative.",
                    "Official coordinates inconsistent with observations: relative correction."));
      for (std::size_t k = 0; k < n; ++k) {
        ea[k] -= me;
        na[k] -= mn;
        ua[k] -= mu;
      }
      out.absolute = false;
    }
  } else if (absolute_wanted) {
    notes.emplace_back(
        translate("Pas de coordonnées officielles : correction relative (dérive seulement).",
                  "No official coordinates: relative correction (drift only)."));
  }

  const std::vector<bool> keep = valid_solution_mask(solutions, ea, na, ua);
  std::vector<double> tv;
  std::vector<double> ev;
  std::vector<double> nv;
  std::vector<double> uv;
  for (std::size_t k = 0; k < n; ++k) {
    if (!keep[k]) continue;
    tv.push_back(solutions[k].time);
    ev.push_back(ea[k]);
    nv.push_back(na[k]);
    uv.push_back(ua[k]);
  }
  // Passing this check also guarantees that front() and back() below have an element.
  if (tv.size() < kMinKeptSolutions) {
    return Err(translate("Erreur de base trop dispersée (aberrants).",
                         "Base error too scattered (outliers)."));
  }

  out.valid_count = tv.size();
  // The spreads describe the kept errors before smoothing, whereas the means further down are
  // taken from the smoothed curves.
  out.std_east = population_std_dev(ev);
  out.std_north = population_std_dev(nv);
  out.std_up = population_std_dev(uv);

  const double w = std::clamp(smoothing_s, kMinSmoothingS, kMaxSmoothingS);
  out.east = smooth_error_series(tv, ev, w);
  out.north = smooth_error_series(tv, nv, w);
  out.up = smooth_error_series(tv, uv, w);
  out.mean_east = series_mean(out.east);
  out.mean_north = series_mean(out.north);
  out.mean_up = series_mean(out.up);

  const double first = tv.front() - kGpsMinusUtc;
  const double last = tv.back() - kGpsMinusUtc;
  if (first > session_start + kCoverageMarginS || last < session_end - kCoverageMarginS) {
    // Only the outer ends count, not gaps inside. A session from 0 to 3600 s with a base from 900
    // s onward has 2700 s covered, or 75 %. No overlap gives 0, and the 1 s floor avoids dividing
    // by an empty session.
    const double covered =
        std::max(std::min(last, session_end) - std::max(first, session_start), 0.0);
    const double percent = covered / std::max(session_end - session_start, 1.0) * 100.0;
    notes.push_back(
        localize_numbers(fmt::format("{} ({:.0f} % ).",
                                     translate("La base ne couvre qu'une partie de la session",
                                               "The base only covers part of the session"),
                                     percent)));
  }

  out.times.reserve(tv.size());
  for (double t : tv) out.times.push_back(t - kGpsMinusUtc);
  return out;
}

}  // namespace vexo::rtk
