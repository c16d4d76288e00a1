/*
 * Builds a decoder set by starting the selected tracks one after another, each through GStreamer
 * or ffmpeg as the backend's engine decides. Both results are wrapped in the same variant, so the
 * set does not depend on the engine. The first failure ends the start and its error is returned.
 */
#include "video_decode/start_decoder.h"

#include <utility>

#include "video_decode/ffmpeg_decoder.h"

namespace vexo {

namespace {

Result<TrackDecoder> start_track(const kelo::video::DecoderConfig& config, std::uint8_t backend,
                                 double start_s, std::size_t position) {
  if (kelo::video::backend_engine(backend) == kelo::video::VideoEngine::GStreamer) {
    // GStreamer addresses a track by its place among the video pads, not by stream index.
    std::optional<OutputSize> size;
    // Left empty when no scaling is asked for, so the pipeline's caps name no size.
    if (config.scaled) size = OutputSize{config.scaled_width, config.scaled_height};
    auto pipeline = build_gstreamer_pipeline(config.video_path, position, backend, size, start_s,
                                             kDecoderChannelCapacity);
    if (!pipeline) return std::move(pipeline).take_error();
    return TrackDecoder(std::move(*pipeline));
  }
  // ffmpeg is given the stream index stored in the config at this position, not the position
  // itself.
  auto ffmpeg = start_ffmpeg_decoder(config, backend, start_s, config.tracks[position]);
  if (!ffmpeg) return std::move(ffmpeg).take_error();
  return TrackDecoder(std::move(*ffmpeg));
}

}  // namespace

Result<DecoderSet> start_decoder(const kelo::video::DecoderConfig& config, std::uint8_t backend,
                                 double start_s, const std::vector<bool>& track_mask) {
  DecoderSet set;
  for (std::size_t i = 0; i < config.tracks.size(); ++i) {
    // With three tracks and the mask {false}, track 0 is skipped, tracks 1 and 2 start, and
    // track_positions becomes {1, 2}.
    if (i < track_mask.size() && !track_mask[i]) continue;
    auto decoder = start_track(config, backend, start_s, i);
    // Returning drops `set`, which kills and waits for the decoders already started.
    if (!decoder) return std::move(decoder).take_error();
    set.decoders.push_back(std::move(*decoder));
    set.track_positions.push_back(i);
  }
  // One empty slot per started decoder, so `pending` and `decoders` share their indices.
  set.pending.resize(set.decoders.size());
  set.track_count = config.tracks.size();
  return set;
}

}  // namespace vexo
