#include "analysis/dsp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "analysis/compensated_sum.h"
#include "base/numbers.h"

namespace vexo {
namespace {

std::vector<double> copy_of(std::span<const double> values) {
  return std::vector<double>(values.begin(), values.end());
}

}  // namespace

std::vector<double> apply_filter(const Filter& filter, std::span<const double> times,
                                 std::span<const double> values) {
  return std::visit(
      [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, FilterLowPass>) {
          return low_pass_filter(times, values, f.cutoff_hz);
        } else if constexpr (std::is_same_v<F, FilterMovingAverage>) {
          return moving_average_filter(times, values, f.window_ms);
        } else {
          return copy_of(values);
        }
      },
      filter);
}

std::vector<double> low_pass_filter(std::span<const double> times, std::span<const double> values,
                                    double cutoff_hz) {
  // A NaN cut-off would make every blend NaN and the output flicker between the input and
  // NaN; it is as unusable as a zero one, so both give the copy.
  if (values.empty() || !(cutoff_hz > 0.0)) return copy_of(values);
  const double rc = 1.0 / (cutoff_hz * kTwoPi);
  std::vector<double> out(values.size(), kNaN);
  const std::size_t n = std::min(times.size(), values.size());
  double y = kNaN;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = values[i];
    if (!std::isfinite(x)) continue;  // output stays NaN, the state carries over the gap
    if (!std::isfinite(y)) {
      y = x;
    } else {
      // Only the step from the immediate predecessor counts, so a long gap does not let the
      // first sample after it jump straight to its value.
      double dt = times[i] - times[i - 1];
      if (!(dt >= 0.0)) dt = 0.0;
      const double alpha = dt > 0.0 ? dt / (rc + dt) : 1.0;
      y = y + (x - y) * alpha;
    }
    out[i] = y;
  }
  return out;
}

std::vector<double> moving_average_filter(std::span<const double> times,
                                          std::span<const double> values, double window_ms) {
  if (values.empty() || !(window_ms > 0.0)) return copy_of(values);
  const double h = window_ms / 1000.0 * 0.5;
  std::vector<double> out(values.size(), kNaN);
  const std::size_t n = std::min(times.size(), values.size());
  std::size_t lo = 0;
  std::size_t hi = 0;
  // Compensated, so that a spike sliding through the window takes nothing of its neighbours
  // with it when it leaves.
  CompensatedSum sum;
  std::size_t count = 0;
  // Running sum and count: the cost per sample does not depend on the window length.
  for (std::size_t i = 0; i < n; ++i) {
    const double t = times[i];
    for (; hi < n && times[hi] <= t + h; ++hi) {
      if (std::isfinite(values[hi])) {
        sum.add(values[hi]);
        ++count;
      }
    }
    for (; lo < hi && times[lo] < t - h; ++lo) {
      if (std::isfinite(values[lo])) {
        sum.add(-values[lo]);
        if (--count == 0) sum = {};  // an empty window owes nothing to the samples gone
      }
    }
    if (count > 0) out[i] = sum.value() / static_cast<double>(count);
  }
  return out;
}

}  // namespace vexo
