/*
 * Words the monitor's figures as French sentences. The diagnosis is a chain of early returns whose
 * order matters: no decoder yet, then playback close to the film's rate, then how full the reserve
 * is. A full reserve points at the display and a nearly empty one at decoding, and only then does
 * the ffmpeg load help tell the processor from the card.
 */
#include "video_monitor/diagnosis.h"

#include <fmt/format.h>

#include <cmath>

#include "i18n/i18n.h"

namespace vexo {

namespace {

// The label of ffmpeg's processor backend; GStreamer's processor backend has another one and
// is judged like an accelerated backend.
constexpr std::string_view kFfmpegProcessorLabel = "processeur";

}  // namespace

std::string ffmpeg_load_text(const VideoMonitorState& snapshot) {
  if (!snapshot.ffmpeg_load) return "charge inconnue";
  // Rounds halves away from zero before formatting, which alone would turn 12.5 into 12 and not
  // 13.
  const double load = std::round(*snapshot.ffmpeg_load);
  if (snapshot.logical_cpus > 0) {
    return localize_numbers(
        fmt::format("{:.0f} % d'un cœur sur {} fils", load, snapshot.logical_cpus));
  }
  return localize_numbers(fmt::format("{:.0f} % d'un cœur", load));
}

std::string video_monitor_diagnosis(const PlaybackStats& stats, const VideoMonitorState& snapshot) {
  if (!stats.backend_label) return "le décodeur n'a pas encore rendu d'image";
  if (stats.film_rate > 0 && stats.display_rate >= 0.9 * stats.film_rate) {
    return "rien ne bride : l'écran reçoit la cadence du film";
  }
  // Single precision, as the reserve is measured.
  const float capacity = static_cast<float>(stats.reserve_capacity);
  // With a capacity of 8, the reserve counts as full from 4.8 frames and as nearly empty down to
  // 2.
  if (stats.reserve_capacity > 0 && stats.reserve_level >= 0.6f * capacity) {
    return "l'affichage : la réserve d'images est pleine et l'écran n'en montre pas autant. "
           "Décoder plus vite n'y changerait rien.";
  }
  if (stats.reserve_capacity > 0 && stats.reserve_level <= 0.25f * capacity) {
    const std::string load = ffmpeg_load_text(snapshot);
    if (*stats.backend_label == kFfmpegProcessorLabel) {
      return fmt::format(
          "le décodage, faute d'accélération : aucune carte n'a pris le relais et le processeur "
          "porte tout ({})",
          load);
    }
    // Must precede the tests below, which dereference the load. The processor case above can do
    // without it, since its text has wording for an unknown load.
    if (!snapshot.ffmpeg_load)
      return "le décodage — la charge des `ffmpeg` n'est pas encore relevée";
    // The load is in percent of one core, so with 8 logical processors the threshold is 600.
    if (snapshot.logical_cpus > 0 &&
        *snapshot.ffmpeg_load >= static_cast<double>(snapshot.logical_cpus) * 0.75 * 100) {
      return fmt::format(
          "le processeur : les `ffmpeg` prennent {}, l'accélération ne leur retire qu'une partie "
          "du travail",
          load);
    }
    return fmt::format(
        "le décodeur de la carte : les `ffmpeg` ne prennent que {}, et les images manquent "
        "quand même.{}",
        load,
        stats.decoded_tracks >= 2
            ? " Deux pistes se partagent un seul décodeur matériel : aucun fil de plus ne le "
              "dédouble."
            : "");
  }
  // Reached between the two thresholds, and also when the capacity is 0, since both reserve tests
  // require a positive one.
  return localize_numbers(fmt::format(
      "ni l'un ni l'autre franchement : la réserve tient à {:.1f} sur {}, les deux bouts de la "
      "chaîne sont au plus juste",
      stats.reserve_level, stats.reserve_capacity));
}

}  // namespace vexo
