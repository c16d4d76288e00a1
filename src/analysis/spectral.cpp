#include "analysis/spectral.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>
#include <kissfft/kissfft.hh>

#include "analysis/resample.h"

namespace vexo {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr std::size_t kMinFftLength = 64;
constexpr std::size_t kMaxPsdFftLength = 65536;
constexpr std::size_t kMaxSpectrogramFftLength = 8192;
constexpr double kDbFloor = 1e-9;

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

  double window_power() const {
    double s2 = 0.0;
    for (const double w : window_) s2 += w * w;
    return s2;
  }

 private:
  kissfft<double> plan_;
  std::vector<double> window_;
  std::vector<std::complex<double>> in_;
  std::vector<std::complex<double>> out_;
};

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
                                              std::span<const double> values, double rate) {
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
  std::vector<double> targets(m);
  for (std::size_t i = 0; i < m; ++i) targets[i] = t_first + static_cast<double>(i) / rate;
  UniformSeries out;
  out.t0 = t_first;
  out.values = resample_linear(times.first(n), values.first(n), targets);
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
  const auto u = resample_uniform(times, values, rate);
  if (!u || u->values.size() < nfft) return std::nullopt;
  SegmentTransform transform(nfft, window);
  const double scale = rate * transform.window_power();
  const std::size_t bins = nfft / 2;
  std::vector<double> acc(bins, 0.0);
  std::size_t counted = 0;
  const std::span<const double> series(u->values);
  for (std::size_t start = 0; start + nfft <= series.size(); start += nfft / 2) {
    if (stop.stop_requested()) return std::nullopt;
    if (!transform.run(series.subspan(start, nfft))) continue;
    const auto& x = transform.spectrum();
    for (std::size_t k = 1; k <= bins; ++k) acc[k - 1] += 2.0 * std::norm(x[k]) / scale;
    ++counted;
  }
  if (counted == 0) return std::nullopt;
  PsdResult out;
  out.frequencies.resize(bins);
  out.density.resize(bins);
  for (std::size_t k = 1; k <= bins; ++k) {
    out.frequencies[k - 1] = static_cast<double>(k) * rate / static_cast<double>(nfft);
    out.density[k - 1] = acc[k - 1] / static_cast<double>(counted);
  }
  return out;
}

std::optional<SpectrogramData> spectrogram(std::span<const double> times,
                                           std::span<const double> values, double rate,
                                           std::int64_t requested_nfft, std::int64_t max_columns,
                                           PsdWindow window, std::stop_token stop) {
  const std::size_t nfft = spectrogram_fft_length(requested_nfft);
  const auto u = resample_uniform(times, values, rate);
  if (!u || u->values.size() < nfft) return std::nullopt;
  const std::size_t m = u->values.size();
  const auto columns = static_cast<std::size_t>(std::max<std::int64_t>(max_columns, 1));
  const std::size_t hop = std::max((m - nfft) / columns + 1, nfft / 2);
  const std::size_t bins = nfft / 2;
  SegmentTransform transform(nfft, window);
  SpectrogramData out;
  out.rate = rate;
  out.columns.reserve((m - nfft) / hop + 1);
  const std::span<const double> series(u->values);
  for (std::size_t start = 0; start + nfft <= m; start += hop) {
    if (stop.stop_requested()) return std::nullopt;
    std::vector<float>& column = out.columns.emplace_back(bins, 0.0f);
    if (transform.run(series.subspan(start, nfft))) {
      const auto& x = transform.spectrum();
      for (std::size_t k = 1; k <= bins; ++k) column[k - 1] = static_cast<float>(std::norm(x[k]));
    }
    const double centre = u->t0 + static_cast<double>(start + nfft / 2) / rate;
    if (out.columns.size() == 1) out.first_time = centre;
    out.last_time = centre;
  }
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
