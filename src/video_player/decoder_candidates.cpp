/*
 * Turns the remembered labels and the scaled flag into an ordered list of backend ids, by rotating
 * a remembered id to the front of a fixed list.
 */
#include "video_player/decoder_candidates.h"

#include <algorithm>

#include "video_player/remembered_acceleration.h"

namespace vexo {

using kelo::video::VideoEngine;

namespace {

// Moves the first id whose label is `label` to the front, the others keeping their order.
void move_to_front(std::vector<std::uint8_t>& ids, const std::optional<std::string>& label) {
  if (!label) return;
  const auto found = std::find_if(ids.begin(), ids.end(), [&](std::uint8_t id) {
    return kelo::video::backend_label(id) == *label;
  });
  // With ids 3, 4, 5, 6 and the label of 5, the rotation gives 5, 3, 4, 6.
  if (found != ids.end()) std::rotate(ids.begin(), found, found + 1);
}

}  // namespace

RememberedBackends remembered_backends(AccelerationStore& store) {
  return {store.remembered(VideoEngine::Ffmpeg), store.remembered(VideoEngine::GStreamer)};
}

std::vector<std::uint8_t> decoder_candidates(bool scaled, VideoEngine engine,
                                             const RememberedBackends& remembered) {
  const std::vector<std::uint8_t> ffmpeg =
      scaled ? std::vector<std::uint8_t>{4, 5, 3, 6} : std::vector<std::uint8_t>{3, 4, 5, 6};
  if (engine == VideoEngine::Ffmpeg) {
    std::vector<std::uint8_t> ids = ffmpeg;
    move_to_front(ids, remembered.ffmpeg);
    return ids;
  }
  std::vector<std::uint8_t> ids{1, 0, 2};
  // Runs before the ffmpeg ids are appended, so the remembered GStreamer label can only reorder 1,
  // 0, 2.
  move_to_front(ids, remembered.gstreamer);
  ids.insert(ids.end(), ffmpeg.begin(), ffmpeg.end());
  return ids;
}

}  // namespace vexo
