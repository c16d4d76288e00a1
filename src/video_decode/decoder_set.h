#pragma once
// The decoders started for one backend, one per decoded video track: ffmpeg child processes
// or GStreamer pipelines. Dropping a set stops all of them without waiting for them.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/child_process.h"
#include "base/thread_retirement.h"
#include "kelo-video/backends.h"
#include "kelo-video/nv12.h"
#include "video_gst/gst_pipeline.h"

namespace vexo {

// Dropping it kills the child and waits for it; both reader threads then end by themselves
// (the readers are declared first so that they are retired last, after the kill).
struct FfmpegDecoder {
  RetiringThread readers;  // the frame reader, which joins the error reader at its end
  ChildProcess child;
  BoundedReceiver<kelo::video::Nv12Frame> frames;
  std::shared_ptr<kelo::video::SharedText> stderr_text;  // ffmpeg's whole standard error
  // Set by the consumer once `frames` closed.
  bool finished = false;
};

using TrackDecoder = std::variant<FfmpegDecoder, GstVideoPipeline>;

struct DecoderSet {
  std::vector<TrackDecoder> decoders;  // one per started track, in track order
  std::vector<std::optional<kelo::video::Nv12Frame>> pending;  // the consumer's parked frames
  std::vector<std::size_t> track_positions;  // each decoder's place in the config's tracks
  std::size_t track_count = 0;               // entries of the config's tracks
};

// Once a track decoder's `frames` closed: why it ended, or nothing when it simply reached the
// end of the video. For ffmpeg, its standard error trimmed, or its exit status when it failed
// silently; for GStreamer, the pipeline's first error.
std::optional<std::string> track_decoder_error(TrackDecoder& decoder);

}  // namespace vexo
