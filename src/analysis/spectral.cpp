#include "analysis/spectral.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <kissfft/kissfft.hh>
#include <utility>

#include "analysis/resample.h"
#include "base/numbers.h"
#include "base/parallel_for.h"

namespace vexo {

namespace {

constexpr std::size_t kMinFftLength = 64;
constexpr std::size_t kMaxPsdFftLength = 65536;
constexpr std::size_t kMaxSpectrogramFftLength = 8192;
constexpr double kDbFloor = 1e-9;
// Targets resampled between two looks at the stop request.
constexpr std::size_t kResampleChunk = std::size_t{1} << 19;
// Segments one task of a parallel run transforms.
constexpr std::size_t kSegmentsPerBlock = 32;

std::size_t fft_length(std::int64_t requested, std::size_t longest) {
  if (requested < 2) return kMinFftLength;
  std::size_t p = 1;
  while (p < static_cast<std::uint64_t>(requested) && p < longest) p <<= 1;
  return std::clamp(p, kMinFftLength, longest);
}

// Symmetric windows: the last coefficient mirrors the first.
std::vector<double> window_coefficients(PsdWindow window, std::size_t n) {
  std::vector<double> w(n, 1.0);
  const double span = n >= 3 ? static_cast<double>(n - 1) : 1.0;
  double a0 = 0.0;
  double a1 = 0.0;
  switch (static_cast<int>(window)) {
    case static_cast<int>(PsdWindow::Hann):
      a0 = 0.5;
      a1 = 0.5;
      break;
    case static_cast<int>(PsdWindow::Hamming):
      a0 = 0.54;
      a1 = 0.46;
      break;
    default:
      return w;
  }
  for (std::size_t j = 0; j < n; ++j) {
    w[j] = a0 - a1 * std::cos(kTwoPi * static_cast<double>(j) / span);
  }
  return w;
}

// The plan, the window and the work lists of one FFT length, made once per analysis and
// reused for every segment.
class SegmentTransform {
 public:
  SegmentTransform(std::size_t n, PsdWindow window)
      : plan_(n, false), window_(window_coefficients(window, n)), in_(n), out_(n) {}

  // False, leaving the previous spectrum, when a sample is missing.
  bool run(std::span<const double> samples) {
    double sum = 0.0;
    for (const double v : samples) {
      if (!std::isfinite(v)) return false;
      sum += v;
    }
    const double mean = sum / static_cast<double>(samples.size());
    for (std::size_t j = 0; j < samples.size(); ++j) {
      in_[j] = std::complex<double>((samples[j] - mean) * window_[j], 0.0);
    }
    plan_.transform(in_.data(), out_.data());
    return true;
  }

  const std::vector<std::complex<double>>& spectrum() const { return out_; }

 private:
  kissfft<double> plan_;
  std::vector<double> window_;
  std::vector<std::complex<double>> in_;
  std::vector<std::complex<double>> out_;
};

// The power |X_k|² of bins 1 … n/2 of windowed, mean-removed real segments of one length, by a
// real transform of half the length (the even and odd samples as one complex series): half
// the work of a complex transform of the segment. Made once per worker and reused.
class SegmentPower {
 public:
  SegmentPower(std::size_t n, PsdWindow window)
      : plan_(n / 2, false), window_(window_coefficients(window, n)), in_(n), out_(n / 2) {}

  // False, writing nothing, when a sample is missing. `power` holds n/2 values.
  bool run(std::span<const double> samples, std::span<double> power) {
    double sum = 0.0;
    for (const double v : samples) sum += v;
    // A sum that is not finite means a sample that is not: one test instead of n.
    if (!std::isfinite(sum)) return false;
    const double mean = sum / static_cast<double>(samples.size());
    for (std::size_t j = 0; j < samples.size(); ++j) in_[j] = (samples[j] - mean) * window_[j];
    plan_.transform_real(in_.data(), out_.data());
    const std::size_t half = out_.size();
    for (std::size_t k = 1; k < half; ++k) power[k - 1] = std::norm(out_[k]);
    // The half-rate bin is real and packed with DC into the first output.
    const double nyquist = out_[0].imag();
    power[half - 1] = nyquist * nyquist;
    return true;
  }

  double window_power() const {
    double s2 = 0.0;
    for (const double w : window_) s2 += w * w;
    return s2;
  }

 private:
  kissfft<double> plan_;
  std::vector<double> window_;
  std::vector<double> in_;
  std::vector<std::complex<double>> out_;
};

std::size_t segment_blocks(std::size_t segments) {
  return (segments + kSegmentsPerBlock - 1) / kSegmentsPerBlock;
}

// The power of segments c·hop … c·hop + nfft − 1 for c in [0, count), shared among the
// workers in blocks of consecutive segments: on_segment(b, c, power) gets each segment c of
// block b that holds no missing sample. Each worker keeps its own transform and power list.
template <typename OnSegment>
Result<void> for_each_segment_power(std::span<const double> series, std::size_t nfft,
                                    std::size_t hop, std::size_t count, PsdWindow window,
                                    const std::stop_token& stop, const OnSegment& on_segment) {
  const std::size_t blocks = segment_blocks(count);
  std::vector<std::optional<SegmentPower>> transforms(parallel_workers(blocks));
  std::vector<std::vector<double>> powers(transforms.size());
  return parallel_for(blocks, [&](std::size_t b, std::size_t worker) {
    if (!transforms[worker]) {
      transforms[worker].emplace(nfft, window);
      powers[worker].resize(nfft / 2);
    }
    const std::size_t last = std::min(count, (b + 1) * kSegmentsPerBlock);
    for (std::size_t c = b * kSegmentsPerBlock; c < last; ++c) {
      if (stop.stop_requested()) return;
      if (transforms[worker]->run(series.subspan(c * hop, nfft), powers[worker])) {
        on_segment(b, c, std::span<const double>(powers[worker]));
      }
    }
  });
}

// The bins [first, last] that exist in a transform of n values; empty when none does.
std::pair<std::size_t, std::size_t> bin_range(std::size_t n, std::size_t first, std::size_t last) {
  if (n == 0 || first > last || first >= n) return {0, 0};
  return {first, std::min(last, n - 1) + 1};
}

}  // namespace

std::size_t psd_fft_length(std::int64_t requested) {
  return fft_length(requested, kMaxPsdFftLength);
}

std::size_t spectrogram_fft_length(std::int64_t requested) {
  return fft_length(requested, kMaxSpectrogramFftLength);
}

std::optional<UniformSeries> resample_uniform(std::span<const double> times,
                                              std::span<const double> values, double rate,
                                              std::stop_token stop) {
  const std::size_t n = std::min(times.size(), values.size());
  if (n == 0 || !(rate > 0.0) || !std::isfinite(rate)) return std::nullopt;
  const double t_first = times[0];
  const double t_last = times[n - 1];
  if (!(t_first < t_last)) return std::nullopt;
  // Capped while still a double: a huge rate or span would overflow the conversion.
  const double wanted = std::floor((t_last - t_first) * rate) + 1.0;
  if (!(wanted >= static_cast<double>(kMinUniformSamples))) return std::nullopt;
  const std::size_t m = wanted >= static_cast<double>(kMaxUniformSamples)
                            ? kMaxUniformSamples
                            : static_cast<std::size_t>(wanted);
  UniformSeries out;
  out.t0 = t_first;
  out.values.resize(m);
  // In chunks, so that a stop ends a long resampling early. Each chunk reads the source from
  // the last stamp at or before its first target to the first stamp after its last one: the
  // neighbours the walk over the whole series would use, so the values are the same.
  const auto source_times = times.first(n);
  std::vector<double> targets;
  std::vector<double> chunk;
  for (std::size_t j0 = 0; j0 < m; j0 += kResampleChunk) {
    if (stop.stop_requested()) return std::nullopt;
    const std::size_t j1 = std::min(m, j0 + kResampleChunk);
    targets.resize(j1 - j0);
    for (std::size_t j = j0; j < j1; ++j) {
      targets[j - j0] = t_first + static_cast<double>(j) / rate;
    }
    const auto from = std::upper_bound(source_times.begin(), source_times.end(), targets.front());
    const auto to = std::upper_bound(from, source_times.end(), targets.back());
    const auto lo =
        static_cast<std::size_t>(std::max(from - source_times.begin() - 1, std::ptrdiff_t{0}));
    const auto hi = std::min(static_cast<std::size_t>(to - source_times.begin()) + 1, n);
    resample_linear_into(source_times.subspan(lo, hi - lo), values.subspan(lo, hi - lo), targets,
                         chunk);
    std::copy(chunk.begin(), chunk.end(), out.values.begin() + static_cast<std::ptrdiff_t>(j0));
  }
  return out;
}

std::optional<double> uniform_cut_time(std::span<const double> times, double rate) {
  if (times.empty() || !(rate > 0.0) || !std::isfinite(rate)) return std::nullopt;
  const double wanted = std::floor((times.back() - times.front()) * rate) + 1.0;
  if (!(wanted > static_cast<double>(kMaxUniformSamples))) return std::nullopt;
  return times.front() + static_cast<double>(kMaxUniformSamples - 1) / rate;
}

bool windowed_fft(std::span<const double> samples, PsdWindow window, std::span<double> re,
                  std::span<double> im) {
  const std::size_t n = samples.size();
  if (re.size() < n || im.size() < n) return false;
  if (!std::all_of(samples.begin(), samples.end(), [](double v) { return std::isfinite(v); })) {
    return false;
  }
  if (n == 0) return true;
  SegmentTransform transform(n, window);
  transform.run(samples);
  const auto& x = transform.spectrum();
  for (std::size_t k = 0; k < n; ++k) {
    re[k] = x[k].real();
    im[k] = x[k].imag();
  }
  return true;
}

std::optional<PsdResult> welch_psd(std::span<const double> times, std::span<const double> values,
                                   double rate, std::int64_t requested_nfft, PsdWindow window,
                                   std::stop_token stop) {
  const std::size_t nfft = psd_fft_length(requested_nfft);
  const auto u = resample_uniform(times, values, rate, stop);
  if (!u || u->values.size() < nfft) return std::nullopt;
  const std::span<const double> series(u->values);
  const std::size_t hop = nfft / 2;
  const std::size_t segments = (series.size() - nfft) / hop + 1;
  const std::size_t bins = nfft / 2;
  // Segments are summed per block and the blocks in order, so the result does not depend on
  // how many threads shared them.
  const std::size_t blocks = segment_blocks(segments);
  std::vector<double> block_sums(blocks * bins, 0.0);
  std::vector<std::size_t> block_counts(blocks, 0);
  const auto done =
      for_each_segment_power(series, nfft, hop, segments, window, stop,
                             [&](std::size_t b, std::size_t, std::span<const double> power) {
                               double* sums = block_sums.data() + b * bins;
                               for (std::size_t k = 0; k < bins; ++k) sums[k] += power[k];
                               ++block_counts[b];
                             });
  if (!done || stop.stop_requested()) return std::nullopt;
  std::size_t counted = 0;
  std::vector<double> acc(bins, 0.0);
  for (std::size_t b = 0; b < blocks; ++b) {
    counted += block_counts[b];
    for (std::size_t k = 0; k < bins; ++k) acc[k] += block_sums[b * bins + k];
  }
  if (counted == 0) return std::nullopt;
  // One-sided density, as scipy.signal.welch gives it: every bin counts its negative-frequency
  // twin twice, but the half-rate bin has no twin (it is its own) and counts once, like DC.
  const double scale = rate * SegmentPower(nfft, window).window_power();
  PsdResult out;
  out.frequencies.resize(bins);
  out.density.resize(bins);
  for (std::size_t k = 1; k <= bins; ++k) {
    const double sides = k == bins ? 1.0 : 2.0;
    out.frequencies[k - 1] = static_cast<double>(k) * rate / static_cast<double>(nfft);
    out.density[k - 1] = sides * acc[k - 1] / (scale * static_cast<double>(counted));
  }
  return out;
}

std::optional<SpectrogramData> spectrogram(std::span<const double> times,
                                           std::span<const double> values, double rate,
                                           std::int64_t requested_nfft, std::int64_t max_columns,
                                           PsdWindow window, std::stop_token stop) {
  const std::size_t nfft = spectrogram_fft_length(requested_nfft);
  const auto u = resample_uniform(times, values, rate, stop);
  if (!u || u->values.size() < nfft) return std::nullopt;
  const std::size_t m = u->values.size();
  const auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(max_columns, 1));
  const std::size_t hop = std::max((m - nfft) / wanted + 1, nfft / 2);
  const std::size_t bins = nfft / 2;
  const std::size_t count = (m - nfft) / hop + 1;
  SpectrogramData out;
  out.rate = rate;
  out.columns.assign(count, std::vector<float>(bins, 0.0f));
  const std::span<const double> series(u->values);
  // A segment holding a missing sample leaves its column at zero.
  const auto done =
      for_each_segment_power(series, nfft, hop, count, window, stop,
                             [&](std::size_t, std::size_t c, std::span<const double> power) {
                               std::vector<float>& column = out.columns[c];
                               for (std::size_t k = 0; k < bins; ++k)
                                 column[k] = static_cast<float>(power[k]);
                             });
  if (!done || stop.stop_requested()) return std::nullopt;
  const auto centre = [&](std::size_t c) {
    return u->t0 + static_cast<double>(c * hop + nfft / 2) / rate;
  };
  out.first_time = centre(0);
  out.last_time = centre(count - 1);
  return out;
}

std::vector<float> spectrum_to_db(std::span<const double> re, std::span<const double> im,
                                  double divisor, std::size_t first, std::size_t last) {
  const auto [begin, end] = bin_range(std::min(re.size(), im.size()), first, last);
  std::vector<float> out;
  out.reserve(end - begin);
  for (std::size_t k = begin; k < end; ++k) {
    const double magnitude = std::sqrt(re[k] * re[k] + im[k] * im[k]) / divisor;
    out.push_back(static_cast<float>(20.0 * std::log10(std::max(magnitude, kDbFloor))));
  }
  return out;
}

std::vector<float> power_spectrum_bins(std::span<const double> re, std::span<const double> im,
                                       std::size_t first, std::size_t last) {
  const auto [begin, end] = bin_range(std::min(re.size(), im.size()), first, last);
  std::vector<float> out;
  out.reserve(end - begin);
  for (std::size_t k = begin; k < end; ++k) {
    out.push_back(static_cast<float>(re[k] * re[k] + im[k] * im[k]));
  }
  return out;
}

}  // namespace vexo
