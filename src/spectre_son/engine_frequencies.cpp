/*
 * Supplies the sound analysis functions with neutral results: no spectrum, an empty grid and
 * track, and zeros sized to the caller's input. The job starter wraps the extraction in a task.
 */
#include "spectre_son/engine_frequencies.h"

namespace vexo {

std::optional<DbSpectrum> sound_spectrum_db(const AudioPcm&, double, std::uint64_t) {
  return std::nullopt;
}

FrequencyGrid frequency_grid(double, double) {
  return {};
}

std::vector<float> harmonic_comb(const DbSpectrum&, double, const FrequencyGrid& grid) {
  return std::vector<float>(grid.hz.size(), 0.0f);
}

std::vector<double> track_fundamental(const std::vector<std::optional<std::vector<float>>>& combs,
                                      const FrequencyGrid&, double) {
  return std::vector<double>(combs.size(), 0.0);
}

SoundFreqTrack extract_engine_frequencies(const AudioPcm&, const FreqSettings&,
                                          const std::stop_token&) {
  return {};
}

BackgroundJob<SoundFreqTrack> start_engine_frequency_job(std::shared_ptr<const AudioPcm> pcm,
                                                         FreqSettings settings) {
  // The closure owns a share of the samples and a copy of the settings, so the caller may drop
  // both. pcm must not be null, as it is dereferenced.
  return start_job<SoundFreqTrack>(
      [pcm = std::move(pcm), settings](const std::stop_token& stop) -> Result<SoundFreqTrack> {
        return extract_engine_frequencies(*pcm, settings, stop);
      });
}

}  // namespace vexo
