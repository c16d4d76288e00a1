/*
 * Computes how a curve's samples spread over value bins, and lays out and labels the bars.
 * refresh_histogram_caches drives it: for each curve it gathers a source, compares it with the
 * cache at the same position and recomputes on a mismatch. A recompute selects the samples, finds
 * their extremes, then counts in a second pass, because the bin width depends on the extremes.
 * Large inputs are split over workers with private results. A source only views the samples, so it
 * must not outlive them.
 */
#include "plot_window/histogram_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "analysis/series_range.h"
#include "base/parallel_for.h"
#include "data/dataset.h"
#include "plot_window/plot_window.h"
#include "plot_window/time_readout.h"
#include "windows/i18n.h"

namespace vexo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// The smallest span a value range divides by.
constexpr double kHistogramMinSpan = 0x1p-52;

// Below this many samples a pass is quicker on the calling thread than handed out; above it
// each task takes this many, so that the per-worker results are joined rarely and the workers
// still share the tail evenly.
constexpr std::size_t kHistogramParallelSamples = std::size_t{1} << 18;
constexpr std::size_t kHistogramSamplesPerTask = std::size_t{1} << 18;

// NaN and both infinities fail the comparison.
inline bool histogram_finite(double v) {
  return std::abs(v) <= std::numeric_limits<double>::max();
}

// Starts inverted so that the first finite value replaces both ends; lo > hi afterwards means that
// no finite sample was seen.
struct HistogramExtremes {
  double lo = kInf;
  double hi = -kInf;
  void join(const HistogramExtremes& o) {
    lo = std::min(lo, o.lo);
    hi = std::max(hi, o.hi);
  }
};

HistogramExtremes extremes_of(std::span<const double> values) {
  HistogramExtremes e;
  for (const double v : values) {
    if (!histogram_finite(v)) continue;
    e.lo = v < e.lo ? v : e.lo;
    e.hi = v > e.hi ? v : e.hi;
  }
  return e;
}

// The bin of a finite value once the span is known: the comparisons saturate the conversion
// in fewer steps than the general rule, with the same result (a NaN quotient, from an
// infinite span, gives 0).
inline std::size_t finite_bin(double v, double min, double span, double bins_d, std::size_t last) {
  const double q = (v - min) / span * bins_d;
  // Tested before the cast, because converting a NaN or an out-of-range double to an integer is
  // undefined. With min 0, span 10 and 20 bins, 5 lands in bin 10, while the maximum 10 gives q =
  // 20 and goes to the last bin, 19.
  if (!(q > 0.0)) return 0;
  return q < bins_d ? static_cast<std::size_t>(q) : last;
}

// Adds the finite values into `counts` (one per bin); returns how many were counted.
std::uint64_t count_into(std::span<const double> values, double min, double span, std::size_t bins,
                         std::uint64_t* counts) {
  const double bins_d = static_cast<double>(bins);
  std::uint64_t counted = 0;
  for (const double v : values) {
    if (!histogram_finite(v)) continue;
    ++counts[finite_bin(v, min, span, bins_d, bins - 1)];
    ++counted;
  }
  return counted;
}

// Rounds up, so 300000 samples make two tasks, the second with the remaining 37856.
std::size_t task_count(std::size_t n) {
  return (n + kHistogramSamplesPerTask - 1) / kHistogramSamplesPerTask;
}

std::span<const double> task_slice(std::span<const double> values, std::size_t t) {
  const std::size_t begin = t * kHistogramSamplesPerTask;
  return values.subspan(begin, std::min(kHistogramSamplesPerTask, values.size() - begin));
}

// Each worker keeps its own extremes and counts, joined once every task is done, so that no
// two threads ever write one slot. The tasks do not throw; a failed run is done again on the
// calling thread.
HistogramExtremes parallel_extremes(std::span<const double> values) {
  if (values.size() >= kHistogramParallelSamples) {
    const std::size_t tasks = task_count(values.size());
    std::vector<HistogramExtremes> per_worker(parallel_workers(tasks));
    const auto task = [&](std::size_t t, std::size_t worker) {
      per_worker[worker].join(extremes_of(task_slice(values, t)));
    };
    if (parallel_for(tasks, task)) {
      HistogramExtremes all;
      for (const HistogramExtremes& e : per_worker) all.join(e);
      return all;
    }
  }
  return extremes_of(values);
}

std::uint64_t parallel_count(std::span<const double> values, double min, double span,
                             std::size_t bins, std::vector<std::uint64_t>& counts) {
  counts.assign(bins, 0);
  if (values.size() >= kHistogramParallelSamples) {
    const std::size_t tasks = task_count(values.size());
    const std::size_t workers = parallel_workers(tasks);
    // One block of bins per worker in a single array: bin b of worker w is at w * bins + b.
    std::vector<std::uint64_t> per_worker(workers * bins, 0);
    std::vector<std::uint64_t> counted(workers, 0);
    const auto task = [&](std::size_t t, std::size_t worker) {
      counted[worker] +=
          count_into(task_slice(values, t), min, span, bins, per_worker.data() + worker * bins);
    };
    // Until this succeeds counts stays all zero, so the fallback below starts from zero and counts
    // no sample twice.
    if (parallel_for(tasks, task)) {
      for (std::size_t w = 0; w < workers; ++w)
        for (std::size_t b = 0; b < bins; ++b) counts[b] += per_worker[w * bins + b];
      std::uint64_t total = 0;
      for (const std::uint64_t c : counted) total += c;
      return total;
    }
  }
  return count_into(values, min, span, bins, counts.data());
}

// Unlike ==, this lets a NaN equal itself when its bits agree, so a NaN period does not force a
// recompute at every refresh; 0.0 and -0.0 differ.
bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// No period is keyed as minus to plus infinity, which gives the cache plain doubles to compare.
HistogramPeriod period_key(std::optional<HistogramPeriod> period) {
  return period.value_or(HistogramPeriod{-kInf, kInf});
}

}  // namespace

std::size_t histogram_bin_count(std::size_t wanted) {
  return std::clamp(wanted, kHistogramMinBins, kHistogramMaxBins);
}

// Empty means the whole series; a period applies only when following is on and a shared range
// exists.
std::optional<HistogramPeriod> histogram_period(const PlotWindow& window) {
  if (!window.hist_follow || !window.shared_range) return std::nullopt;
  return HistogramPeriod{window.shared_range->lo, window.shared_range->hi};
}

HistogramSource histogram_source(const PlotCurve& curve, const Dataset& session) {
  HistogramSource s;
  s.shift = curve.shift_x;
  s.channel = curve.channel;
  s.data_version = curve.data_version;
  s.times = session.time;
  if (curve.channel < session.channels.size()) {
    const Channel& ch = session.channels[curve.channel];
    s.times = effective_time(session, ch);
    s.values = ch.values;
  }
  // Computed values take the place of the raw ones, even when the channel is gone.
  if (curve.display_values) s.values = curve.display_values->values;
  return s;
}

void resize_histogram_caches(std::vector<HistogramCache>& caches, std::size_t n) {
  // Caches belong to curves by position; after curves move, the key comparison finds the mismatch.
  caches.resize(n);
}

bool histogram_cache_matches(const HistogramCache& cache, const HistogramSource& source,
                             std::size_t bins, std::optional<HistogramPeriod> period) {
  const HistogramPeriod p = period_key(period);
  // Addresses and lengths reveal replaced storage, the version reveals changed contents. The shift
  // counts only with a period, since otherwise every sample is taken whatever its time.
  return cache.channel == source.channel && cache.bins == bins &&
         same_bits(cache.period_start, p.start) && same_bits(cache.period_end, p.end) &&
         cache.values == source.values.size() && cache.data_version == source.data_version &&
         cache.values_data == source.values.data() && cache.times_data == source.times.data() &&
         (!period || same_bits(cache.shift, source.shift));
}

HistogramRange histogram_sample_range(const HistogramSource& source,
                                      std::optional<HistogramPeriod> period) {
  const std::size_t n = source.values.size();
  if (!period) return {0, n};
  // The search runs over the time base as far as there are values: the same indices as a
  // search over the whole base clipped to the values afterwards.
  const IndexRange r =
      view_index_range(source.times, source.values, period->start, period->end, source.shift);
  return {r.begin, r.end};
}

void recompute_histogram(HistogramCache& cache, const HistogramSource& source, std::size_t bins,
                         std::optional<HistogramPeriod> period) {
  // Keeps bins - 1 from wrapping when zero bins are requested.
  bins = std::max<std::size_t>(bins, 1);
  const HistogramRange range = histogram_sample_range(source, period);
  const std::span<const double> values =
      source.values.subspan(range.first, range.end - range.first);

  const HistogramExtremes e = parallel_extremes(values);
  double min = 0.0, max = 1.0;
  // Without a finite sample the range stays 0 to 1.
  if (e.lo <= e.hi) {
    min = e.lo;
    max = e.hi;
    if (min == max) {  // a constant signal gets a range around its value
      // A constant 20 gets the range 19 to 21, and a constant 0 gets -0.5 to 0.5.
      const double half = std::max(std::abs(min) * 0.05, 0.5);
      min = e.lo - half;
      max = e.lo + half;
    }
  }

  std::vector<std::uint64_t> counts;
  const std::uint64_t k =
      parallel_count(values, min, std::max(max - min, kHistogramMinSpan), bins, counts);
  std::vector<float> fractions(bins, 0.0f);
  // Fractions are shares of the finite samples, not of all samples in range; with none they stay
  // zero.
  if (k > 0) {
    for (std::size_t b = 0; b < bins; ++b)
      fractions[b] = static_cast<float>(static_cast<double>(counts[b]) / static_cast<double>(k));
  }

  double duration = 0.0;
  // The time base can be shorter than the values, so the end is clipped before indexing. The
  // duration runs from the first to the last sample, and times that do not advance leave it at 0.
  const std::size_t last = std::min(source.times.size(), range.end);
  if (last > range.first) {
    const double d = source.times[last - 1] - source.times[range.first];
    if (d > 0.0) duration = d;
  }

  const HistogramPeriod p = period_key(period);
  // The key fields come from the same source and period as the bars; one left out would cause
  // needless recomputes or keep outdated bars.
  cache.fractions = std::move(fractions);
  cache.channel = source.channel;
  cache.bins = bins;
  cache.period_start = p.start;
  cache.period_end = p.end;
  cache.values = source.values.size();
  cache.data_version = source.data_version;
  cache.values_data = source.values.data();
  cache.times_data = source.times.data();
  cache.shift = source.shift;
  cache.min = min;
  cache.max = max;
  cache.duration = duration;
}

std::size_t refresh_histogram_caches(PlotWindow& window, const Dataset& session) {
  const std::size_t bins = histogram_bin_count(window.hist_bins);
  const std::optional<HistogramPeriod> period = histogram_period(window);
  std::vector<HistogramCache>& caches = window.view_caches.hist_caches;
  resize_histogram_caches(caches, window.curves.size());
  std::size_t recomputed = 0;
  for (std::size_t i = 0; i < window.curves.size(); ++i) {
    const HistogramSource source = histogram_source(window.curves[i], session);
    if (histogram_cache_matches(caches[i], source, bins, period)) continue;
    recompute_histogram(caches[i], source, bins, period);
    ++recomputed;
  }
  return recomputed;
}

std::size_t histogram_bin(double v, double min, double max, std::size_t bins) {
  if (bins == 0) return 0;
  // Same rule as finite_bin, but v may be infinite here: with a finite range, plus infinity goes
  // to the last bin.
  const double q =
      std::trunc((v - min) / std::max(max - min, kHistogramMinSpan) * static_cast<double>(bins));
  if (!(q > 0.0)) return 0;  // negative, or NaN
  return q < static_cast<double>(bins) ? static_cast<std::size_t>(q) : bins - 1;
}

int histogram_range_decimals(double min, double max) {
  const double step = (max - min) / 100.0;
  if (!(step < 1.0)) return 0;  // also an infinite or NaN span
  if (!(step > 0.0)) return 6;
  // Enough digits to tell hundredths of the span apart: a span of 5 gives step 0.05, a log10 of
  // about -1.3 and so 2 decimals.
  return static_cast<int>(std::clamp(-std::floor(std::log10(step)), 0.0, 6.0));
}

std::string histogram_range_text(double v, int decimals) {
  return fmt::format("{:.{}f}", v, std::clamp(decimals, 0, 6));
}

double histogram_peak(std::span<const float> fractions) {
  // The floor keeps a division by the peak defined when all fractions are zero.
  double peak = 1e-6;
  for (const float f : fractions) peak = std::max(peak, static_cast<double>(f));
  return peak;
}

float HistogramBand::bar_scale() const {
  // A band 200 high with a legend of 30 leaves 136; a band too small for its margins still gets 8.
  return std::max(bottom - top - 34.0f - legend, 8.0f);
}

HistogramBand histogram_band(std::size_t i, std::size_t curves, bool overlay, float top,
                             float height) {
  HistogramBand band;
  if (overlay && curves >= 2) {
    band.overlaid = true;
    band.top = top;
    band.bottom = top + height;
    // Three overlaid curves reserve 30 for the legend, and each gets the same full-height band.
    band.legend = static_cast<float>(curves - 1) * 15.0f;
    band.bar_factor = 0.5f;
    return band;
  }
  // Stacked bands share the height: with top 10, height 200 and two curves, the second runs from
  // 110 to 210.
  const float band_height = height / static_cast<float>(std::max<std::size_t>(curves, 1));
  band.top = top + static_cast<float>(i) * band_height;
  band.bottom = band.top + band_height;
  return band;
}

// A fraction of 0.25 over 80 s reads "25.0 %" or "20.0 s"; the seconds assume evenly spaced
// samples.
std::string histogram_share_text(double fraction, double duration, bool percent) {
  return percent ? fmt::format("{:.1f} %", fraction * 100.0)
                 : fmt::format("{:.1f} s", fraction * duration);
}

std::string histogram_peak_text(double peak, double duration, bool percent) {
  return std::string(translate("pic", "peak")) + " " +
         histogram_share_text(peak, duration, percent);
}

// Display time is sample time plus the shift, so a cursor at 10 with shift 2 looks up time 8.
double histogram_cursor_value(const HistogramSource& source, double cursor_time) {
  return value_nearest(source.times, source.values, cursor_time - source.shift);
}

}  // namespace vexo
