/*
 * Chooses the moment of the video to analyse and draws the estimator window around it. The
 * contents begin with the settings rows, so an edit already applies to the view drawn below. What
 * follows depends on the state of the analyser's sound: progress while decoding, a message on
 * failure, or one of the two views when ready. A message is both drawn and returned as the body's
 * text.
 */
#include "app/engine_speed/engine_speed_window.h"

#include <fmt/format.h>

#include <type_traits>
#include <variant>

#include "VexoFramework/context.h"
#include "app/engine_speed/engine_speed_parts.h"
#include "i18n/i18n.h"
#include "session/layout/central_panes.h"
#include "video_model/video_clocks.h"
#include "video_model/video_window_update.h"

namespace vexo {

std::optional<EngineSpeedVideo> engine_speed_window_video(const LoadedSession& loaded,
                                                          const Comparison& compare,
                                                          const AttachedMedia& media) {
  if (!media.video || !loaded.session) return std::nullopt;
  const VideoWindow& video = *media.video;
  EngineSpeedVideo out{resolve_playback_path(video), video.clock_s};
  // A video playing on its own keeps its own clock; a linked or paused one takes its time from the
  // session cursor.
  if (video.playing && !video.settings.linked) return out;
  // In lap view the cursor runs along the joined segments and has to be mapped back to session
  // time before it can become video time.
  const double session_t = loaded.lap_view
                               ? joined_to_session_time(loaded.joined_segments, loaded.cursor_time)
                               : cursor_in_session_time(loaded, compare);
  out.time_s = video_time_of(video, *loaded.session, session_t);
  return out;
}

EngineSpeedBody engine_speed_window_contents(EngineSpeedAnalyser& analyser, AnalyseurConfig& config,
                                             KeptTexture& texture, bool video_present,
                                             double cursor_s) {
  engine_speed_settings_row(config);
  engine_search_band_row(config);
  ImGui::Separator();
  const auto message = [](std::string text) {
    // Drawn before the move below, which may leave the string empty.
    centred_label(text);
    return EngineSpeedBody{std::move(text)};
  };
  if (!video_present) {
    return message(translate("Pas de vidéo dans cette séance.", "No video in this session."));
  }
  return std::visit(
      [&](auto& sound) -> EngineSpeedBody {
        using S = std::decay_t<decltype(sound)>;
        if constexpr (std::is_same_v<S, SoundExtracting>) {
          const std::string text = fmt::format(
              fmt::runtime(translate("Décodage du son… {:.0f} %", "Decoding the sound… {:.0f}%")),
              sound.progress * 100.0);
          const ImVec2 avail = ImGui::GetContentRegionAvail();
          // Centres the bar vertically, never moving it upwards when space is short.
          ImGui::SetCursorPosY(ImGui::GetCursorPosY() +
                               std::max((avail.y - ImGui::GetFrameHeight()) * 0.5f, 0.0f));
          ImGui::ProgressBar(sound.progress, {-FLT_MIN, 0.0f}, text.c_str());
          // Asks for another frame so the progress advances without user input.
          fw::context().request_repaint(0.1);
          return {};
        } else if constexpr (std::is_same_v<S, SoundFailed>) {
          return message(
              fmt::format(fmt::runtime(translate("Son indisponible : {}", "Sound unavailable: {}")),
                          sound.text));
        } else if constexpr (std::is_same_v<S, SoundReady>) {
          // The samples are dereferenced in both modes, so a ready sound must hold them.
          if (config.mode == AnalyseurMode::Rainfall) {
            rainfall_view(analyser, *sound.pcm, config, texture, cursor_s);
            return {};
          }
          return spectrum_view(*sound.pcm, config, cursor_s);
        } else {
          // The remaining states show an empty label.
          return message("");
        }
      },
      analyser.sound);
}

}  // namespace vexo
