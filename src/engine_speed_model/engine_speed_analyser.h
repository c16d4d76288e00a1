#pragma once
// The engine-speed estimator between frames: the video's sound decoded once for as long as
// it is needed, the frequency job, and the rainfall's cached spectra. Its settings are the
// layout's AnalyseurConfig, lent to each call that reads them.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "audio_pcm/pcm_extraction.h"
#include "base/background_job.h"
#include "base/message_job.h"
#include "data/engine_speed_config.h"
#include "engine_speed_model/engine_frequencies.h"

namespace vexo {

struct SoundIdle {};
struct SoundExtracting {
  std::filesystem::path path;
  float progress = 0.0f;
  MessageJob<PcmMessage> job;
};
struct SoundReady {
  std::shared_ptr<const AudioPcm> pcm;  // carries its own path
};
struct SoundFailed {
  std::filesystem::path path;
  std::string text;
};
using SoundPcmState = std::variant<SoundIdle, SoundExtracting, SoundReady, SoundFailed>;

struct FreqIdle {};
struct FreqRequested {};
struct FreqRunning {
  BackgroundJob<SoundFreqTrack> job;
};
using FreqJobState = std::variant<FreqIdle, FreqRequested, FreqRunning>;

struct SoundRainfallKey {
  std::uint64_t nfft = 0;
  double step_s = 0.0;
  std::filesystem::path path;
  bool operator==(const SoundRainfallKey&) const = default;
};

// Column index → its spectrum, empty where that column had none. (The plots have a rainfall
// cache of their own.)
struct SoundRainfallCache {
  std::map<std::int64_t, DbSpectrum> columns;
  std::optional<SoundRainfallKey> key;
};

struct EngineSpeedAnalyser {
  FreqJobState job;
  SoundPcmState sound;
  SoundRainfallCache rainfall;
};

// What a frame's step tells its caller.
struct AnalysisError {
  std::string text;
};
using AnalysisNews = std::variant<std::monostate, AnalysisError, SoundFreqTrack>;

// Keeps the video's sound decoded (or decoding) for `video`, the file the player plays; no
// video drops it. Takes every message waiting, never blocks.
void ensure_sound_pcm(EngineSpeedAnalyser& analyser,
                      const std::optional<std::filesystem::path>& video);

// Starts the frequency job once the sound is ready and collects its result. Only while the
// job is not idle.
AnalysisNews engine_speed_analysis_step(EngineSpeedAnalyser& analyser,
                                        const AnalyseurConfig& config,
                                        const std::optional<std::filesystem::path>& video);

}  // namespace vexo
