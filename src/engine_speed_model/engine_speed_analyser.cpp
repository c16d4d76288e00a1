#include "engine_speed_model/engine_speed_analyser.h"

#include <string>
#include <type_traits>
#include <utility>

#include "i18n/i18n.h"

namespace vexo {

namespace {

// The file the sound state stands for; none while idle, which matches no video.
const std::filesystem::path* sound_path(const SoundPcmState& sound) {
  return std::visit(
      [](const auto& s) -> const std::filesystem::path* {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, SoundIdle>) {
          return nullptr;
        } else if constexpr (std::is_same_v<S, SoundReady>) {
          return s.pcm ? &s.pcm->path : nullptr;
        } else {
          return &s.path;
        }
      },
      sound);
}

// Takes the messages waiting on the decoding channel, up to its outcome.
void poll_extraction(SoundPcmState& sound) {
  while (auto* ex = std::get_if<SoundExtracting>(&sound)) {
    Received<PcmMessage> got = ex->job.try_receive();
    if (!got.value) {
      // A worker that ends without saying how would otherwise leave the sound decoding for
      // ever, and the frame asking for repaints to watch it.
      if (got.closed) {
        sound = SoundFailed{std::move(ex->path),
                            std::string(translate("le décodage du son s'est interrompu",
                                                  "sound decoding was interrupted"))};
      }
      return;
    }
    if (auto* p = std::get_if<PcmProgress>(&*got.value)) {
      ex->progress = p->fraction;
    } else if (auto* done = std::get_if<PcmDone>(&*got.value)) {
      sound = SoundReady{std::move(done->pcm)};
    } else if (auto* failed = std::get_if<PcmFailed>(&*got.value)) {
      sound = SoundFailed{std::move(ex->path), std::move(failed->text)};
    }
  }
}

std::string frequency_failure() {
  return std::string(translate("le calcul des fréquences a échoué", "frequency extraction failed"));
}

}  // namespace

void ensure_sound_pcm(EngineSpeedAnalyser& analyser,
                      const std::optional<std::filesystem::path>& video) {
  if (!video) {
    analyser.sound = SoundIdle{};  // an extraction under way is abandoned with its job
    return;
  }
  const std::filesystem::path* current = sound_path(analyser.sound);
  // path equality compares component by component: "a//b" is "a/b".
  if (!current || *current != *video) {
    analyser.sound = SoundExtracting{*video, 0.0f, spawn_pcm_extraction(*video)};
    analyser.rainfall.columns.clear();  // its key stays: the window compares it itself
  }
  poll_extraction(analyser.sound);
}

AnalysisNews engine_speed_analysis_step(EngineSpeedAnalyser& analyser,
                                        const AnalyseurConfig& config,
                                        const std::optional<std::filesystem::path>& video) {
  if (std::holds_alternative<FreqIdle>(analyser.job)) return std::monostate{};
  ensure_sound_pcm(analyser, video);
  if (const auto* failed = std::get_if<SoundFailed>(&analyser.sound)) {
    analyser.job = FreqIdle{};
    return AnalysisError{failed->text};
  }
  if (!video) {
    analyser.job = FreqIdle{};
    return AnalysisError{
        std::string(translate("pas de vidéo dans la séance", "no video in the session"))};
  }
  if (const auto* ready = std::get_if<SoundReady>(&analyser.sound);
      ready && std::holds_alternative<FreqRequested>(analyser.job)) {
    FreqSettings settings;
    settings.nfft = config.nfft;
    settings.band_low_hz = config.pics_min;
    settings.band_high_hz = config.pics_max;
    settings.max_jump = config.saut_max_pct / 100.0;
    analyser.job = FreqRunning{start_engine_frequency_job(ready->pcm, settings)};
  }
  auto* running = std::get_if<FreqRunning>(&analyser.job);
  if (!running) return std::monostate{};  // requested, the sound not ready yet

  Received<Result<SoundFreqTrack>> got = running->job.try_receive();
  if (!got.value && !got.closed) return std::monostate{};
  analyser.job = FreqIdle{};
  if (!got.value || !got.value->ok()) return AnalysisError{frequency_failure()};
  return std::move(*got.value).value();
}

}  // namespace vexo
