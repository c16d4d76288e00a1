#pragma once
// The firing frequency of an engine followed through a sound track: one dB spectrum every
// 50 ms, every frequency of a logarithmic grid scored by a harmonic comb on it, and the most
// plausible path through the scores, which penalises jumps (Viterbi).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "audio_pcm/audio_pcm.h"
#include "base/background_job.h"

namespace vexo {

inline constexpr double kFreqStepS = 0.05;

// Element k is FFT bin k + 1 in dB (the DC bin is dropped, the Nyquist bin is last).
using DbSpectrum = std::vector<float>;

struct FrequencyGrid {
  std::vector<double> hz;  // strictly increasing, 3 to 800 points
  double log_step = 0.0;   // natural logarithm between neighbours
};

struct FreqSettings {
  std::uint64_t nfft = 2048;
  double band_low_hz = 30.0;
  double band_high_hz = 300.0;
  double max_jump = 0.2;  // a fraction: 20 % is 0.2
};

struct SoundFreqTrack {
  std::vector<double> times_s;  // the sound track's own time
  std::vector<double> freq_hz;  // NaN where the step had no spectrum
};

// Absent when the window centred on t leaves the track, when nfft is below 4 or not a power
// of two, or when the transform refuses the samples.
std::optional<DbSpectrum> sound_spectrum_db(const AudioPcm& pcm, double t, std::uint64_t nfft);

FrequencyGrid frequency_grid(double band_low_hz, double band_high_hz);

// One score per grid point (zeros for an empty spectrum or grid).
std::vector<float> harmonic_comb(const DbSpectrum& spectrum, double bin_width_hz,
                                 const FrequencyGrid& grid);

// One frequency per step; a step without a comb gives NaN.
std::vector<double> track_fundamental(const std::vector<std::optional<std::vector<float>>>& combs,
                                      const FrequencyGrid& grid, double max_jump);

// Never fails: steps without data give NaN. Returns early, with what it has, once `stop` is
// requested (a superseded job's result is never read).
SoundFreqTrack extract_engine_frequencies(const AudioPcm& pcm, const FreqSettings& settings,
                                          const std::stop_token& stop = {});

// The whole extraction on a worker; dropping the job stops it at its next step.
BackgroundJob<SoundFreqTrack> start_engine_frequency_job(std::shared_ptr<const AudioPcm> pcm,
                                                         FreqSettings settings);

}  // namespace vexo
