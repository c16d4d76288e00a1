#include "plot_model/tables/histogram_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "analysis/series_range.h"
#include "base/numbers.h"
#include "base/parallel_for.h"
#include "data/dataset.h"
#include "i18n/i18n.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/time/time_readout.h"

namespace vexo {
namespace {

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
  if (!(q > 0.0)) return 0;
  return q < bins_d ? static_cast<std::size_t>(q) : last;
}

// Neighbouring samples of a smooth channel nearly always fall in one bin: counting them into
// one counter makes every increment wait for the one before. Four lanes of counters, summed at
// the end, let four increments run at once.
constexpr std::size_t kHistogramLanes = 4;

// Adds the finite values into `counts` (kHistogramLanes × bins, lane by lane); returns how
// many were counted.
std::uint64_t count_into(std::span<const double> values, double min, double span, std::size_t bins,
                         std::uint64_t* counts) {
  const double bins_d = static_cast<double>(bins);
  const std::size_t last = bins - 1;
  std::uint64_t counted = 0;
  std::size_t i = 0;
  const std::size_t n = values.size();
  for (; i + kHistogramLanes <= n; i += kHistogramLanes) {
    for (std::size_t lane = 0; lane < kHistogramLanes; ++lane) {
      const double v = values[i + lane];
      if (!histogram_finite(v)) continue;
      ++counts[lane * bins + finite_bin(v, min, span, bins_d, last)];
      ++counted;
    }
  }
  for (; i < n; ++i) {
    if (!histogram_finite(values[i])) continue;
    ++counts[finite_bin(values[i], min, span, bins_d, last)];
    ++counted;
  }
  return counted;
}

// One histogram being counted: its record, what it counts, and what the passes found.
struct HistogramJob {
  HistogramCache* cache = nullptr;
  HistogramSource source;
  std::size_t bins = 1;
  std::optional<HistogramPeriod> period;
  HistogramRange range;
  std::span<const double> values;  // those of the range
  double min = 0.0;
  double max = 1.0;
  std::size_t counter_offset = 0;  // of its lanes among one worker's counters
  bool build_blocks = false;       // the record's block extremes are not those of the series
};

// The samples of every job cut in tasks of at most kHistogramSamplesPerTask, numbered job
// after job, so that one run of the pool covers every curve whatever their lengths.
class HistogramTasks {
 public:
  // Tasks over the values of each job, or over its whole series (every value its source has)
  // for the jobs whose flag is set.
  enum class Over { Range, WholeSeries };
  HistogramTasks(std::span<const HistogramJob> jobs, Over over) : over_(over) {
    starts_.push_back(0);
    for (const HistogramJob& j : jobs) {
      const std::size_t n = values(j).size();
      starts_.push_back(starts_.back() +
                        (n + kHistogramSamplesPerTask - 1) / kHistogramSamplesPerTask);
      samples_ += n;
    }
  }
  std::size_t count() const { return starts_.back(); }
  std::size_t samples() const { return samples_; }
  // The job of task t.
  std::size_t job_of(std::size_t t) const {
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), t) -
                                    starts_.begin()) -
           1;
  }
  // Where task t of job j starts in the job's values, and those values.
  std::size_t begin_of(std::size_t j, std::size_t t) const {
    return (t - starts_[j]) * kHistogramSamplesPerTask;
  }
  std::span<const double> slice(const HistogramJob& job, std::size_t j, std::size_t t) const {
    const std::span<const double> all = values(job);
    const std::size_t begin = begin_of(j, t);
    return all.subspan(begin, std::min(kHistogramSamplesPerTask, all.size() - begin));
  }

 private:
  Over over_;
  std::vector<std::size_t> starts_;  // first task of each job, then the task count
  std::size_t samples_ = 0;

  std::span<const double> values(const HistogramJob& j) const {
    if (over_ == Over::Range) return j.values;
    return j.build_blocks ? j.source.values : std::span<const double>{};
  }
};

// Runs task(t, worker) for every task: on the worker pool when there are enough samples to
// share, else on the calling thread (worker 0). Each worker writes only its own slots. The
// tasks do not throw; should a run fail all the same, the slots are cleared and every task is
// run again on the calling thread.
template <class Task, class Reset>
void run_histogram_tasks(const HistogramTasks& tasks, std::size_t workers, const Task& task,
                         const Reset& reset) {
  if (workers > 1 && parallel_for(tasks.count(), task)) return;
  if (workers > 1) reset();
  for (std::size_t t = 0; t < tasks.count(); ++t) task(t, 0);
}

std::size_t histogram_workers(const HistogramTasks& tasks) {
  return tasks.samples() >= kHistogramParallelSamples ? parallel_workers(tasks.count()) : 1;
}

// The block extremes of every job whose record holds none for its series: each task covers
// whole blocks and writes only theirs.
void find_block_extremes(std::span<HistogramJob> jobs) {
  for (HistogramJob& j : jobs) {
    HistogramCache::BlockExtremes& b = j.cache->blocks;
    j.build_blocks = !(b.valid && b.data == j.source.values.data() &&
                       b.size == j.source.values.size() && b.data_version == j.source.data_version);
    if (!j.build_blocks) continue;
    const std::size_t count = (j.source.values.size() + kHistogramBlock - 1) / kHistogramBlock;
    b.lo.assign(count, kInf);
    b.hi.assign(count, -kInf);
  }
  static_assert(kHistogramSamplesPerTask % kHistogramBlock == 0);
  const HistogramTasks tasks(jobs, HistogramTasks::Over::WholeSeries);
  const auto task = [&](std::size_t t, std::size_t) {
    const std::size_t j = tasks.job_of(t);
    HistogramCache::BlockExtremes& b = jobs[j].cache->blocks;
    const std::span<const double> slice = tasks.slice(jobs[j], j, t);
    const std::size_t first_block = tasks.begin_of(j, t) / kHistogramBlock;
    for (std::size_t k = 0; k * kHistogramBlock < slice.size(); ++k) {
      const HistogramExtremes e = extremes_of(slice.subspan(
          k * kHistogramBlock, std::min(kHistogramBlock, slice.size() - k * kHistogramBlock)));
      b.lo[first_block + k] = e.lo;
      b.hi[first_block + k] = e.hi;
    }
  };
  // Every task writes the same slots when run again: nothing to clear.
  run_histogram_tasks(tasks, histogram_workers(tasks), task, [] {});
  for (HistogramJob& j : jobs) {
    if (!j.build_blocks) continue;
    HistogramCache::BlockExtremes& b = j.cache->blocks;
    b.data = j.source.values.data();
    b.size = j.source.values.size();
    b.data_version = j.source.data_version;
    b.valid = true;
  }
}

// The finite extremes of a job's range: the blocks it covers whole, and the values of the
// blocks it covers in part.
HistogramExtremes range_extremes(const HistogramJob& job) {
  const HistogramCache::BlockExtremes& b = job.cache->blocks;
  const std::span<const double> all = job.source.values;
  const std::size_t first = job.range.first, end = job.range.end;
  const std::size_t whole_from = (first + kHistogramBlock - 1) / kHistogramBlock;
  const std::size_t whole_to = end / kHistogramBlock;
  if (whole_from >= whole_to) return extremes_of(all.subspan(first, end - first));
  HistogramExtremes e = extremes_of(all.subspan(first, whole_from * kHistogramBlock - first));
  e.join(extremes_of(all.subspan(whole_to * kHistogramBlock, end - whole_to * kHistogramBlock)));
  for (std::size_t k = whole_from; k < whole_to; ++k) e.join({b.lo[k], b.hi[k]});
  return e;
}

// The value range of every job: the finite extremes of its range, 0 … 1 without any, and a
// range around the value of a constant signal.
void find_ranges(std::span<HistogramJob> jobs) {
  find_block_extremes(jobs);
  for (HistogramJob& job : jobs) {
    const HistogramExtremes e = range_extremes(job);
    if (!(e.lo <= e.hi)) continue;  // no finite value: 0 … 1
    job.min = e.lo;
    job.max = e.hi;
    if (e.lo == e.hi) {
      const double half = std::max(std::abs(e.lo) * 0.05, 0.5);
      job.min = e.lo - half;
      job.max = e.lo + half;
    }
  }
}

// The shares of every job's bins, each worker counting into its own 64-bit counters.
void count_bins(std::span<HistogramJob> jobs, const HistogramTasks& tasks, std::size_t workers) {
  std::size_t stride = 0;  // counters of one worker
  for (HistogramJob& j : jobs) {
    j.counter_offset = stride;
    stride += kHistogramLanes * j.bins;
  }
  std::vector<std::uint64_t> counts(workers * stride, 0);
  std::vector<std::uint64_t> counted(workers * jobs.size(), 0);
  run_histogram_tasks(
      tasks, workers,
      [&](std::size_t t, std::size_t worker) {
        const std::size_t j = tasks.job_of(t);
        const HistogramJob& job = jobs[j];
        counted[worker * jobs.size() + j] += count_into(
            tasks.slice(job, j, t), job.min, std::max(job.max - job.min, kHistogramMinSpan),
            job.bins, counts.data() + worker * stride + job.counter_offset);
      },
      [&] {
        std::fill(counts.begin(), counts.end(), 0);
        std::fill(counted.begin(), counted.end(), 0);
      });
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const HistogramJob& job = jobs[j];
    std::uint64_t k = 0;
    for (std::size_t w = 0; w < workers; ++w) k += counted[w * jobs.size() + j];
    std::vector<float>& fractions = job.cache->fractions;
    fractions.assign(job.bins, 0.0f);
    if (k == 0) continue;
    for (std::size_t b = 0; b < job.bins; ++b) {
      std::uint64_t sum = 0;
      for (std::size_t w = 0; w < workers; ++w)
        for (std::size_t lane = 0; lane < kHistogramLanes; ++lane)
          sum += counts[w * stride + job.counter_offset + lane * job.bins + b];
      fractions[b] = static_cast<float>(static_cast<double>(sum) / static_cast<double>(k));
    }
  }
}

HistogramPeriod period_key(std::optional<HistogramPeriod> period) {
  return period.value_or(HistogramPeriod{-kInf, kInf});
}

}  // namespace

std::size_t histogram_bin_count(std::size_t wanted) {
  return std::clamp(wanted, kHistogramMinBins, kHistogramMaxBins);
}

std::optional<HistogramPeriod> histogram_period(const PlotWindow& window, const FrameContext& ctx) {
  const std::optional<XRange> range = linked_range(window, ctx);
  if (!window.settings.hist.hist_follow || !range) return std::nullopt;
  return HistogramPeriod{range->lo, range->hi};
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
  if (curve.display_values) s.values = curve.display_values->values;
  return s;
}

void resize_histogram_caches(std::vector<HistogramCache>& caches, std::size_t n) {
  caches.resize(n);
}

bool histogram_cache_matches(const HistogramCache& cache, const HistogramSource& source,
                             std::size_t bins, std::optional<HistogramPeriod> period) {
  const HistogramPeriod p = period_key(period);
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

namespace {

HistogramJob histogram_job(HistogramCache& cache, const HistogramSource& source, std::size_t bins,
                           std::optional<HistogramPeriod> period) {
  HistogramJob job;
  job.cache = &cache;
  job.source = source;
  job.bins = std::max<std::size_t>(bins, 1);
  job.period = period;
  job.range = histogram_sample_range(source, period);
  job.values = source.values.subspan(job.range.first, job.range.end - job.range.first);
  return job;
}

// The ranges of every job, then its counts in one run of the pool over all the jobs' samples
// (and before, for series new to their records, one run that finds their block extremes);
// then the keys and the other figures stored in each record.
void run_histogram_jobs(std::span<HistogramJob> jobs) {
  if (jobs.empty()) return;
  find_ranges(jobs);
  const HistogramTasks tasks(jobs, HistogramTasks::Over::Range);
  count_bins(jobs, tasks, histogram_workers(tasks));
  for (const HistogramJob& job : jobs) {
    HistogramCache& cache = *job.cache;
    const HistogramSource& source = job.source;
    double duration = 0.0;
    const std::size_t last = std::min(source.times.size(), job.range.end);
    if (last > job.range.first) {
      const double d = source.times[last - 1] - source.times[job.range.first];
      if (d > 0.0) duration = d;
    }
    const HistogramPeriod p = period_key(job.period);
    cache.channel = source.channel;
    cache.bins = job.bins;
    cache.period_start = p.start;
    cache.period_end = p.end;
    cache.values = source.values.size();
    cache.data_version = source.data_version;
    cache.values_data = source.values.data();
    cache.times_data = source.times.data();
    cache.shift = source.shift;
    cache.min = job.min;
    cache.max = job.max;
    cache.duration = duration;
  }
}

}  // namespace

void recompute_histogram(HistogramCache& cache, const HistogramSource& source, std::size_t bins,
                         std::optional<HistogramPeriod> period) {
  HistogramJob job = histogram_job(cache, source, bins, period);
  run_histogram_jobs({&job, 1});
}

std::size_t refresh_histogram_caches(PlotWindow& window, const FrameContext& ctx,
                                     const Dataset& session) {
  const std::size_t bins = histogram_bin_count(window.settings.hist.hist_bins);
  const std::optional<HistogramPeriod> period = histogram_period(window, ctx);
  std::vector<HistogramCache>& caches = window.view_caches.hist_caches;
  resize_histogram_caches(caches, window.curves.size());
  std::vector<HistogramJob> jobs;
  for (std::size_t i = 0; i < window.curves.size(); ++i) {
    const HistogramSource source = histogram_source(window.curves[i], session);
    if (!histogram_cache_matches(caches[i], source, bins, period))
      jobs.push_back(histogram_job(caches[i], source, bins, period));
  }
  // Counted together: the curves share the pool's workers in two runs rather than two each.
  run_histogram_jobs(jobs);
  return jobs.size();
}

std::size_t histogram_bin(double v, double min, double max, std::size_t bins) {
  if (bins == 0) return 0;
  const double q =
      std::trunc((v - min) / std::max(max - min, kHistogramMinSpan) * static_cast<double>(bins));
  if (!(q > 0.0)) return 0;  // negative, or NaN
  return q < static_cast<double>(bins) ? static_cast<std::size_t>(q) : bins - 1;
}

int histogram_range_decimals(double min, double max) {
  const double step = (max - min) / 100.0;
  if (!(step < 1.0)) return 0;  // also an infinite or NaN span
  if (!(step > 0.0)) return 6;
  return static_cast<int>(std::clamp(-std::floor(std::log10(step)), 0.0, 6.0));
}

std::string histogram_range_text(double v, int decimals) {
  return fmt::format("{:.{}f}", v, std::clamp(decimals, 0, 6));
}

double histogram_peak(std::span<const float> fractions) {
  double peak = 1e-6;
  for (const float f : fractions) peak = std::max(peak, static_cast<double>(f));
  return peak;
}

float HistogramBand::bar_scale() const {
  return std::max(bottom - top - 34.0f - legend, 8.0f);
}

HistogramBand histogram_band(std::size_t i, std::size_t curves, bool overlay, float top,
                             float height) {
  HistogramBand band;
  if (overlay && curves >= 2) {
    band.overlaid = true;
    band.top = top;
    band.bottom = top + height;
    band.legend = static_cast<float>(curves - 1) * 15.0f;
    band.bar_factor = 0.5f;
    return band;
  }
  const float band_height = height / static_cast<float>(std::max<std::size_t>(curves, 1));
  band.top = top + static_cast<float>(i) * band_height;
  band.bottom = band.top + band_height;
  return band;
}

std::string histogram_share_text(double fraction, double duration, bool percent) {
  return percent ? fmt::format("{:.1f} %", fraction * 100.0)
                 : fmt::format("{:.1f} s", fraction * duration);
}

std::string histogram_peak_text(double peak, double duration, bool percent) {
  return std::string(translate("pic", "peak")) + " " +
         histogram_share_text(peak, duration, percent);
}

double histogram_cursor_value(const HistogramSource& source, double cursor_time) {
  return value_nearest(source.times, source.values, cursor_time - source.shift);
}

}  // namespace vexo
