#include "video_son/sound_step.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "video_son/sound_player.h"

namespace vexo {

bool sound_state_settled(GstState current, GstState pending) {
  return (current == GST_STATE_PAUSED || current == GST_STATE_PLAYING) &&
         pending == GST_STATE_VOID_PENDING;
}

std::int64_t sound_seek_position_ns(double video_time_s) {
  if (!std::isfinite(video_time_s)) return 0;
  // Beyond about 292 years the nanoseconds no longer fit; such a time is past any file's end.
  constexpr double kLastSecond =
      static_cast<double>(std::numeric_limits<std::int64_t>::max()) / 1e9;
  return std::llround(std::clamp(video_time_s, 0.0, kLastSecond * 0.5) * 1e9);
}

SoundStep sound_step(GstState current, GstState pending, std::optional<double> position_s,
                     bool playing, double video_time_s) {
  SoundStep step;
  if (!sound_state_settled(current, pending)) return step;
  if (!playing) {
    if (current == GST_STATE_PLAYING) step.request = GST_STATE_PAUSED;
    return step;
  }
  // Ordinary clock differences stay under the limit; only a real jump of the picture seeks.
  if (!position_s || std::abs(*position_s - video_time_s) > kSoundMaxDriftS) {
    step.seek_ns = sound_seek_position_ns(video_time_s);
  }
  if (current != GST_STATE_PLAYING) step.request = GST_STATE_PLAYING;
  return step;
}

}  // namespace vexo
