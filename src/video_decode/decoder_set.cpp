/*
 * Finds out why a track decoder ended and gives that as text, or nothing after a normal end. The
 * visit sends each kind of decoder down its own path: ffmpeg's collected standard error comes
 * first and its exit status second, while a pipeline has only its stored error. Both texts sit
 * behind a mutex and are copied out while it is held.
 */
#include "video_decode/decoder_set.h"

#include <fmt/format.h>
#include <string.h>

#include <chrono>
#include <thread>

#include "base/unicode.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

// `frames` closes once both of ffmpeg's pipes ended, which it does as it exits: its status
// comes within moments. A child that closed them and lives on is not waited for.
std::optional<int> exit_status_soon(ChildProcess& child) {
  constexpr auto kPatience = std::chrono::seconds(2);
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    // The status is tried before the deadline is checked, so a child that has already ended
    // returns without any sleep.
    if (auto status = child.try_wait()) return status;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::optional<std::string> ffmpeg_error(FfmpegDecoder& decoder) {
  if (decoder.stderr_text) {
    const std::lock_guard lock(decoder.stderr_text->mutex);
    // The trimmed view points into the shared text, hence the copy before the lock goes.
    const std::string_view text = unicode::trim(decoder.stderr_text->text);
    if (!text.empty()) return std::string(text);
  }
  const auto status = exit_status_soon(decoder.child);
  // A child still running after the wait counts as no error, just like status 0.
  if (!status || *status == 0) return std::nullopt;
  if (const auto signal = decoder.child.ending_signal()) {
    // Signal 9 has the abbreviation "KILL" and shows as "SIGKILL"; a signal without one shows as
    // its bare number.
    const char* name = ::sigabbrev_np(*signal);
    const std::string shown = name ? fmt::format("SIG{}", name) : std::to_string(*signal);
    return fmt::format(
        fmt::runtime(translate("ffmpeg s'est arrêté (signal {})", "ffmpeg stopped (signal {})")),
        shown);
  }
  return fmt::format(
      fmt::runtime(translate("ffmpeg s'est arrêté (code {})", "ffmpeg stopped (status {})")),
      *status);
}

std::optional<std::string> gstreamer_error(GstVideoPipeline& pipeline) {
  if (!pipeline.first_error) return std::nullopt;
  const std::lock_guard lock(pipeline.first_error->mutex);
  if (pipeline.first_error->text.empty()) return std::nullopt;
  return pipeline.first_error->text;
}

}  // namespace

std::optional<std::string> track_decoder_error(TrackDecoder& decoder) {
  return std::visit(
      [](auto& d) {
        if constexpr (std::is_same_v<std::decay_t<decltype(d)>, FfmpegDecoder>) {
          return ffmpeg_error(d);
        } else {
          return gstreamer_error(d);
        }
      },
      decoder);
}

}  // namespace vexo
