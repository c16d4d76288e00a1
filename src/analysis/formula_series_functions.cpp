/*
 * Computes the formula functions that need more than one sample at a time. Derivative and integral
 * walk times and values together and leave NaN past the shorter of the two. The aggregate reduces
 * the finite values to one number, with a second pass for the deviation. The signal functions rely
 * on the resampling and filter helpers and adapt units and lengths around them.
 */
#include "analysis/formula_series_functions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/compensated_sum.h"
#include "analysis/dsp.h"
#include "analysis/resample.h"
#include "base/numbers.h"

namespace vexo {

Samples formula_deriv(std::span<const double> times, std::span<const double> x) {
  const std::size_t n = std::min(times.size(), x.size());
  Samples out(x.size(), kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    // The slope spans both neighbours, or a single one at either end. With times 0, 1, 3 and
    // values 0, 2, 10, the middle sample gets 10 / 3. x[i] itself is not tested, so a lone NaN
    // still gets a slope.
    const std::size_t lo = i == 0 ? 0 : i - 1;
    const std::size_t hi = i + 1 == n ? n - 1 : i + 1;
    const double dt = times[hi] - times[lo];
    if (lo != hi && dt > 0.0 && std::isfinite(x[lo]) && std::isfinite(x[hi])) {
      out[i] = (x[hi] - x[lo]) / dt;
    }
  }
  return out;
}

Samples formula_integ(std::span<const double> times, std::span<const double> x) {
  const std::size_t n = std::min(times.size(), x.size());
  Samples out(x.size(), kNaN);
  double sum = 0.0;
  if (n > 0) out[0] = 0.0;
  for (std::size_t i = 1; i < n; ++i) {
    if (std::isfinite(x[i]) && std::isfinite(x[i - 1])) {
      // A NaN or backward time step adds nothing.
      const double dt = times[i] - times[i - 1];
      sum += (x[i] + x[i - 1]) * 0.5 * (dt > 0.0 ? dt : 0.0);
    }
    // Written even when the trapezoid was skipped, so the total stays flat across a gap instead of
    // turning NaN.
    out[i] = sum;
  }
  return out;
}

double formula_aggregate(Func1 fn, std::span<const double> x) {
  CompensatedSum sum;
  std::size_t m = 0;
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (const double v : x) {
    if (!std::isfinite(v)) continue;
    sum.add(v);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    ++m;
  }
  if (m == 0) return kNaN;
  const double mean = sum.value() / static_cast<double>(m);
  switch (fn) {
    case Func1::Chavg:
      return mean;
    case Func1::Chmin:
      return lo;
    case Func1::Chmax:
      return hi;
    case Func1::Chstd: {
      // The sample deviation divides by m - 1, which is zero for a single value.
      if (m < 2) return kNaN;
      CompensatedSum squares;
      for (const double v : x) {
        if (std::isfinite(v)) squares.add((v - mean) * (v - mean));
      }
      return std::sqrt(squares.value() / static_cast<double>(m - 1));
    }
    default:
      return kNaN;
  }
}

double first_finite(std::span<const double> x) {
  for (const double v : x) {
    if (std::isfinite(v)) return v;
  }
  return kNaN;
}

Samples formula_signal(Func2 fn, std::span<const double> times, Samples x, double parameter) {
  if (!std::isfinite(parameter) || !(parameter > 0.0)) return x;
  switch (fn) {
    case Func2::Lag:
    case Func2::Lead: {
      // A lag of 2 at time 10 reads the signal at 8, a lead reads it at 12.
      const double shift = fn == Func2::Lead ? parameter : -parameter;
      std::vector<double> targets(times.begin(), times.end());
      for (double& t : targets) t += shift;
      Samples out;
      resample_linear_into(times, x, targets, out);
      out.resize(x.size(), kNaN);
      return out;
    }
    case Func2::Mavg:
      return to_samples(moving_average_filter(times, x, parameter * 1000.0));
    case Func2::Lp:
      return to_samples(low_pass_filter(times, x, parameter));
    case Func2::Hp: {
      // High-pass is the signal minus its low-pass part, cut to the shorter of the two.
      std::vector<double> low = low_pass_filter(times, x, parameter);
      const std::size_t n = std::min(low.size(), x.size());
      for (std::size_t i = 0; i < n; ++i) x[i] -= low[i];
      x.resize(n);
      return x;
    }
    default:
      return x;
  }
}

}  // namespace vexo
