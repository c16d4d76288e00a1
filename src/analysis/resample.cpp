#include "analysis/resample.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "base/parallel_for.h"

namespace vexo {

namespace {

// Long series are shared among threads in blocks of targets; a short one is not worth it.
constexpr std::size_t kResampleBlock = std::size_t{1} << 16;
constexpr std::size_t kParallelFrom = std::size_t{1} << 18;

// Targets [j0, j1) of the walk, with the cursor where the walk from the first target would
// stand on reaching j0. Every target is written.
void resample_block(std::span<const double> source_times, std::span<const double> source_values,
                    std::size_t m, std::span<const double> target_times, double* out,
                    std::size_t j0, std::size_t j1, std::size_t i) {
  const double first = source_times[0];
  const double last = source_times[m - 1];
  for (std::size_t j = j0; j < j1; ++j) {
    const double t = target_times[j];
    out[j] = kNaN;
    // A NaN target compares false and leaves the cursor where it is.
    while (i + 1 < m && t >= source_times[i + 1]) ++i;
    if (first > t || t > last) continue;
    if (i == m - 1) {
      out[j] = source_values[m - 1];
      continue;
    }
    const double y0 = source_values[i];
    const double y1 = source_values[i + 1];
    if (!std::isfinite(y0) || !std::isfinite(y1)) continue;
    const double t0 = source_times[i];
    const double t1 = source_times[i + 1];
    out[j] = t1 > t0 ? y0 + ((t - t0) * (y1 - y0)) / (t1 - t0) : y0;
  }
}

// Where the forward walk's cursor stands when it reaches target j: it has moved past every
// source time not above the largest target before it, which, both lists ascending, is found
// by bisection.
std::size_t cursor_at(std::span<const double> source_times, std::size_t m,
                      std::span<const double> target_times, std::size_t j) {
  // NaN targets leave the cursor: the last finite target before j decides.
  std::size_t k = j;
  while (k > 0 && std::isnan(target_times[k - 1])) --k;
  if (k == 0) return 0;
  const double t = target_times[k - 1];
  const auto past = std::upper_bound(source_times.begin() + 1,
                                     source_times.begin() + static_cast<std::ptrdiff_t>(m), t);
  return static_cast<std::size_t>(past - source_times.begin()) - 1;
}

template <class Vector>
void resample_into(std::span<const double> source_times, std::span<const double> source_values,
                   std::span<const double> target_times, Vector& out) {
  const std::size_t n = target_times.size();
  const std::size_t m = std::min(source_times.size(), source_values.size());
  if (m == 0) {
    out.assign(n, kNaN);
    return;
  }
  out.resize(n);  // every target is written below
  if (n < kParallelFrom) {
    resample_block(source_times, source_values, m, target_times, out.data(), 0, n, 0);
    return;
  }
  double* const dst = out.data();
  const std::size_t blocks = (n + kResampleBlock - 1) / kResampleBlock;
  // Each block writes only its own targets, and none can throw.
  (void)parallel_for(blocks, [&](std::size_t b) {
    const std::size_t j0 = b * kResampleBlock;
    const std::size_t j1 = std::min(n, j0 + kResampleBlock);
    resample_block(source_times, source_values, m, target_times, dst, j0, j1,
                   cursor_at(source_times, m, target_times, j0));
  });
}

}  // namespace

std::vector<double> resample_linear(std::span<const double> source_times,
                                    std::span<const double> source_values,
                                    std::span<const double> target_times) {
  std::vector<double> out;
  resample_linear_into(source_times, source_values, target_times, out);
  return out;
}

void resample_linear_into(std::span<const double> source_times,
                          std::span<const double> source_values,
                          std::span<const double> target_times, std::vector<double>& out) {
  resample_into(source_times, source_values, target_times, out);
}

void resample_linear_into(std::span<const double> source_times,
                          std::span<const double> source_values,
                          std::span<const double> target_times, Samples& out) {
  resample_into(source_times, source_values, target_times, out);
}

}  // namespace vexo
