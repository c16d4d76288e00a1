#pragma once
// Frequency analysis of a channel: the channel is first carried onto a uniform time base,
// then cut into windowed segments whose Fourier transforms give an averaged power spectral
// density (Welch's method), a sequence of spectra over time, or an amplitude spectrum in
// decibels. Every refusal is an absent result: the views say "nothing to show" themselves.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace vexo {

// Persisted by name. Any other value stands for the rectangular window.
enum class PsdWindow { Hann = 0, Hamming = 1, Rect = 2 };

// Samples every 1/rate seconds from t0.
struct UniformSeries {
  double t0 = 0.0;
  std::vector<double> values;
  bool operator==(const UniformSeries&) const = default;
};

// Bins 1 … nfft/2: the DC bin is left out, the last one is at half the rate.
struct PsdResult {
  std::vector<double> frequencies;  // Hz, k × rate / nfft
  std::vector<double> density;      // the channel's unit squared per hertz
  bool operator==(const PsdResult&) const = default;
};

// One column per segment: |X_k|² of bins 1 … nfft/2, unscaled.
struct SpectrogramData {
  std::vector<std::vector<float>> columns;
  double rate = 0.0;        // Hz
  double first_time = 0.0;  // s, the centre of the first column's window
  double last_time = 0.0;   // s, the centre of the last column's window
  bool operator==(const SpectrogramData&) const = default;
};

inline constexpr std::size_t kMaxUniformSamples = 4'000'000;
inline constexpr std::size_t kMinUniformSamples = 8;

// The FFT lengths actually used for a requested one: the next power of two, within 64 …
// 65536 for the density and 64 … 8192 for the spectrogram.
std::size_t psd_fft_length(std::int64_t requested);
std::size_t spectrogram_fft_length(std::int64_t requested);

// The series linearly resampled every 1/rate s from its first time stamp (NaN where the
// source has no finite neighbours), cut at 4,000,000 samples. Absent for an empty series, a
// rate that is not a positive finite number, a time base that does not rise from its first to
// its last stamp, or fewer than 8 samples (or when a stop is requested through `stop`).
std::optional<UniformSeries> resample_uniform(std::span<const double> times,
                                              std::span<const double> values, double rate,
                                              std::stop_token stop = {});

// The unnormalised forward transform X_k = Σ x_j e^(−2πi·jk/n) of the samples, their mean
// removed and a symmetric window applied. n is a power of two and both outputs hold n
// values. False, with nothing written, when a sample is missing (or an output is too short).
bool windowed_fft(std::span<const double> samples, PsdWindow window, std::span<double> re,
                  std::span<double> im);

// Welch's average over half-overlapping segments; segments holding a missing sample are
// skipped. The density is one-sided as scipy.signal.welch gives it: bins 1 … nfft/2 − 1 count
// twice (their negative-frequency twins folded in), the half-rate bin nfft/2 once. Absent when the
// uniform series fails, is shorter than the FFT length, or has no complete segment. A stop
// requested through `stop` ends the work between segments, with an absent result.
std::optional<PsdResult> welch_psd(std::span<const double> times, std::span<const double> values,
                                   double rate, std::int64_t requested_nfft, PsdWindow window,
                                   std::stop_token stop = {});

// Spectra of successive segments, the hop widened so that about `max_columns` of them cover
// the series, never below half a window. A segment holding a missing sample gives a column
// of zeros. Absent when the uniform series fails or is shorter than the FFT length.
std::optional<SpectrogramData> spectrogram(std::span<const double> times,
                                           std::span<const double> values, double rate,
                                           std::int64_t requested_nfft, std::int64_t max_columns,
                                           PsdWindow window, std::stop_token stop = {});

// The time stamp at which the uniform series of `resample_uniform` stops short of the series
// because of its sample cap (t_first + (4,000,000 − 1) / rate); none when it covers it all.
std::optional<double> uniform_cut_time(std::span<const double> times, double rate);

// 20 × log10(max(|X_k| / divisor, 1e-9)) for bins first … last, both included (bins past the
// transform's end are left out).
std::vector<float> spectrum_to_db(std::span<const double> re, std::span<const double> im,
                                  double divisor, std::size_t first, std::size_t last);

// re² + im² for bins first … last, both included: one spectrogram column.
std::vector<float> power_spectrum_bins(std::span<const double> re, std::span<const double> im,
                                       std::size_t first, std::size_t last);

}  // namespace vexo
