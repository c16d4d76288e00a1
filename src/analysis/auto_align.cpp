/*
 * Finds the time shift that lays one selection's channels best over a reference's by trying
 * offsets and keeping the cheapest. The reference is resampled and its variance taken once; each
 * offset then resamples only the selection and costs the squared differences. A coarse and a fine
 * pass feed the same Search, so the fine pass can only improve on the coarse winner. NaN stands
 * for "no value here" throughout: interpolation returns it outside a channel's time range, and the
 * variance and the cost skip it.
 */
#include "analysis/auto_align.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>

namespace vexo {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Population variance of the finite values, raised to the smallest scale, so that a flat
// channel does not divide by zero and channels of different units weigh alike.
double finite_variance(std::span<const double> values) {
  std::vector<double> finite;
  finite.reserve(values.size());
  std::copy_if(values.begin(), values.end(), std::back_inserter(finite),
               [](double v) { return std::isfinite(v); });
  // A channel with so few values cannot reach kAlignMinValidPairs either, so this scale never
  // weighs in a cost.
  if (finite.size() < 2) return kAlignMinScale;
  const auto n = static_cast<double>(finite.size());
  const double mean = std::accumulate(finite.begin(), finite.end(), 0.0) / n;
  const double squares =
      std::accumulate(finite.begin(), finite.end(), 0.0,
                      [&](double sum, double v) { return sum + (v - mean) * (v - mean); });
  return std::max(squares / n, kAlignMinScale);
}

struct Search {
  double best_cost = kInfinity;
  double best_offset = 0.0;
  // Strictly better only: scanning upwards, the smaller offset keeps a tie, and a cost that
  // is not a number never wins.
  void consider(double offset, double cost) {
    if (cost < best_cost) {
      best_cost = cost;
      best_offset = offset;
    }
  }
};

}  // namespace

double interpolate_or_nan(std::span<const double> times, std::span<const double> values, double x) {
  const std::size_t n = std::min(times.size(), values.size());
  if (n == 0 || x < times[0] || x > times[n - 1]) return std::numeric_limits<double>::quiet_NaN();
  std::size_t lo = 0;
  std::size_t hi = n - 1;
  // Bisection that keeps times[lo] <= x <= times[hi] until the two are neighbours. For times 0, 1,
  // 2, 3 and x = 2.5, lo moves to 1, then to 2, and hi stays 3; values 10 and 20 there give 15.
  // With one or two samples the ends already bracket x.
  while (n >= 3 && hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (x >= times[mid]) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  // Guards the division: repeated times, or a single sample where lo and hi are both 0, would give
  // 0 / 0.
  if (times[lo] < times[hi]) {
    return values[lo] + (values[hi] - values[lo]) * (x - times[lo]) / (times[hi] - times[lo]);
  }
  return values[lo];
}

std::vector<double> sample_at_times(std::span<const double> times, std::span<const double> values,
                                    std::span<const double> sample_times, double origin) {
  std::vector<double> out;
  out.reserve(sample_times.size());
  // A time outside the channel still takes its slot as NaN, so out[k] belongs to sample_times[k];
  // alignment_cost relies on that match.
  for (const double t : sample_times) out.push_back(interpolate_or_nan(times, values, origin + t));
  return out;
}

std::vector<ReferenceSamples> prepare_reference_samples(std::span<const AlignChannelPair> pairs,
                                                        std::span<const double> sample_times,
                                                        double reference_origin) {
  std::vector<ReferenceSamples> out;
  out.reserve(pairs.size());
  for (const AlignChannelPair& pair : pairs) {
    ReferenceSamples r;
    r.values = sample_at_times(pair.reference_times, pair.reference_values, sample_times,
                               reference_origin);
    // Taken from the resampled values, so only the part of the channel inside the comparison
    // window sets its weight.
    r.scale = finite_variance(r.values);
    out.push_back(std::move(r));
  }
  return out;
}

double alignment_cost(std::span<const AlignChannelPair> pairs,
                      std::span<const ReferenceSamples> reference,
                      std::span<const double> sample_times, double selection_start, double offset) {
  double total = 0.0;
  std::size_t counted = 0;
  // Entry i of both spans must describe the same channel, as prepare_reference_samples produces
  // them.
  const std::size_t channels = std::min(pairs.size(), reference.size());
  for (std::size_t i = 0; i < channels; ++i) {
    const AlignChannelPair& pair = pairs[i];
    const std::vector<double>& r = reference[i].values;
    const std::size_t samples = std::min(r.size(), sample_times.size());
    std::size_t n = 0;
    double sum = 0.0;
    for (std::size_t k = 0; k < samples; ++k) {
      if (!std::isfinite(r[k])) continue;
      // The display rule t - start + offset = sample time, solved for t. With start 100, offset 2
      // and sample time 5, the selection is read at 103, and 103 - 100 + 2 is 5 again.
      const double x = selection_start - offset + sample_times[k];
      const double v = interpolate_or_nan(pair.selection_times, pair.selection_values, x);
      if (!std::isfinite(v)) continue;
      ++n;
      sum += (r[k] - v) * (r[k] - v);
    }
    // Without this floor, an offset that leaves only a few overlapping samples could win by a
    // chance match. With 300 comparison times, at least half must be valid on both sides.
    if (n < kAlignMinValidPairs) continue;
    // Mean square over variance has no unit: a mean square of 1 against a variance of 4 adds 0.25.
    total += sum / static_cast<double>(n) / reference[i].scale;
    ++counted;
  }
  return counted == 0 ? kInfinity : total / static_cast<double>(counted);
}

double auto_align_offset(std::span<const AlignChannelPair> pairs, double reference_origin,
                         double reference_duration, double selection_start, double half_width) {
  // Written as negations so that a duration or width that is not a number stops here too.
  if (pairs.empty() || !(reference_duration > 0.0) || !(half_width > 0.0)) return 0.0;
  const double d = reference_duration;
  const double h = half_width;
  std::vector<double> times(kAlignSampleCount);
  const auto last_sample = static_cast<double>(kAlignSampleCount - 1);
  for (std::size_t k = 0; k < kAlignSampleCount; ++k) {
    // Index 0 falls on 0 and index 299 on d, so a duration of 29.9 s is sampled every 0.1 s.
    times[k] = static_cast<double>(k) * d / last_sample;
  }
  const std::vector<ReferenceSamples> reference =
      prepare_reference_samples(pairs, times, reference_origin);
  const auto cost = [&](double offset) {
    return alignment_cost(pairs, reference, times, selection_start, offset);
  };

  Search search;
  const auto coarse_steps = static_cast<double>(kAlignCoarseOffsets - 1);
  for (std::size_t g = 0; g < kAlignCoarseOffsets; ++g) {
    // Runs from -h at g = 0 through 0 at g = 200 to +h at g = 400; a half width of 10 s gives
    // steps of 0.05 s.
    const double o = static_cast<double>(g) * 2.0 * h / coarse_steps - h;
    search.consider(o, cost(o));
  }
  // One coarse step on each side of the coarse optimum; a fine offset must beat it strictly.
  const double b = search.best_offset;
  const double step = 2.0 * h / coarse_steps;
  // The fine range is not cut at the half width, so a coarse winner at +h can end up to one coarse
  // step beyond it. With h = 10 it spans 0.1 s in 40 steps of 0.0025 s.
  const double lo = b - step;
  const double width = (b + step) - lo;
  const auto fine_steps = static_cast<double>(kAlignFineOffsets - 1);
  for (std::size_t c = 0; c < kAlignFineOffsets; ++c) {
    const double o = lo + static_cast<double>(c) * width / fine_steps;
    search.consider(o, cost(o));
  }
  return std::isfinite(search.best_cost) ? search.best_offset : 0.0;
}

}  // namespace vexo
