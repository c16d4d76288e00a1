/*
 * Turns decoded sound into one fundamental frequency per 50 ms step. Each step's spectrum is
 * scored by a harmonic comb and pushed in time order into a FundamentalTracker, whose finish picks
 * the path and refines the frequencies. The same extraction runs directly or inside a background
 * job.
 */
#include "engine_speed_model/engine_frequencies.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine_speed_model/fundamental_tracker.h"

namespace vexo {

namespace {

// Whole steps only, the remainder being dropped: 2.12 s of sound gives 42 steps.
std::size_t step_count(const AudioPcm& pcm) {
  const double seconds = static_cast<double>(pcm.samples.size()) / static_cast<double>(pcm.rate);
  const double steps = std::floor(seconds / kFreqStepS);
  return steps > 0.0 ? static_cast<std::size_t>(steps) : 0;
}

std::optional<std::vector<float>> step_comb(const AudioPcm& pcm, double t, std::uint64_t nfft,
                                            double bin_width_hz, const FrequencyGrid& grid) {
  const auto spectrum = sound_spectrum_db(pcm, t, nfft);
  if (!spectrum) return std::nullopt;
  return harmonic_comb(*spectrum, bin_width_hz, grid);
}

}  // namespace

std::vector<double> track_fundamental(const std::vector<std::optional<std::vector<float>>>& combs,
                                      const FrequencyGrid& grid, double max_jump) {
  FundamentalTracker tracker(grid, max_jump, combs.size());
  for (const auto& comb : combs) tracker.push(comb);
  // The tracker may have dropped older combs to bound its memory; here they are simply copied back
  // from the caller's vector.
  return tracker.finish([&combs](std::size_t step) { return combs[step]; });
}

SoundFreqTrack extract_engine_frequencies(const AudioPcm& pcm, const FreqSettings& settings,
                                          const std::stop_token& stop) {
  const std::size_t steps = step_count(pcm);
  SoundFreqTrack track;
  track.times_s.resize(steps);
  for (std::size_t j = 0; j < steps; ++j) {
    track.times_s[j] = pcm.t0 + kFreqStepS * static_cast<double>(j);
  }
  // Discards any partial result: every step reads NaN and both vectors keep the same length. It
  // moves track out, so the caller must return at once.
  const auto stopped = [&track] {
    track.freq_hz.assign(track.times_s.size(), std::numeric_limits<double>::quiet_NaN());
    return std::move(track);
  };
  // At 48000 Hz with nfft 2048, a bin is 23.4375 Hz wide.
  const double bin_width_hz = static_cast<double>(pcm.rate) / static_cast<double>(settings.nfft);
  const FrequencyGrid grid = frequency_grid(settings.band_low_hz, settings.band_high_hz);
  // The combs go into the search step by step: only those of steps whose place on the path
  // is still open are kept (bounded), not the whole track's.
  FundamentalTracker tracker(grid, settings.max_jump, steps);
  for (std::size_t j = 0; j < steps; ++j) {
    if (stop.stop_requested()) return stopped();
    tracker.push(step_comb(pcm, track.times_s[j], settings.nfft, bin_width_hz, grid));
  }
  // Recomputes a dropped comb from the same inputs, so its scores match those the search used.
  track.freq_hz = tracker.finish([&](std::size_t step) -> std::optional<std::vector<float>> {
    if (stop.stop_requested()) return std::nullopt;
    return step_comb(pcm, track.times_s[step], settings.nfft, bin_width_hz, grid);
  });
  // A stop during finish leaves only some steps refined, hence this last check.
  if (stop.stop_requested()) return stopped();
  return track;
}

BackgroundJob<SoundFreqTrack> start_engine_frequency_job(std::shared_ptr<const AudioPcm> pcm,
                                                         FreqSettings settings) {
  // The lambda shares ownership of the samples, keeping them alive while the worker reads them;
  // pcm must not be null.
  return start_job<SoundFreqTrack>(
      [pcm = std::move(pcm), settings](const std::stop_token& stop) -> Result<SoundFreqTrack> {
        return extract_engine_frequencies(*pcm, settings, stop);
      });
}

}  // namespace vexo
