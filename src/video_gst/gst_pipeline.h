#pragma once
// One GStreamer decode pipeline for one video track: file source, demuxer, parser, decoder,
// conversion to NV12 and an application sink, whose samples a reader thread ("video-gst")
// sends as pictures over a bounded channel.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/channel.h"
#include "base/result.h"
#include "kelo-video/backends.h"
#include "kelo-video/nv12.h"

namespace vexo {

struct GstPipelineRef;  // the owned GStreamer pipeline and its reader, opaque outside this library

struct OutputSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Dropping it stops the reader, sets the pipeline to NULL and releases it, without waiting
// longer than one pull time-out.
struct GstVideoPipeline {
  BoundedReceiver<kelo::video::Nv12Frame> frames;
  std::unique_ptr<GstPipelineRef, void (*)(GstPipelineRef*)> pipeline{nullptr, nullptr};
  std::shared_ptr<kelo::video::SharedText> first_error;  // the first error met; never replaced
  std::shared_ptr<std::atomic<bool>> stop;
  bool finished = false;  // set by the consumer once `frames` closed
};

}  // namespace vexo

namespace vexo {

// The first call initialises GStreamer; every call returns that outcome, an error text or
// nothing, and the initialisation is never retried.
std::optional<std::string> ensure_gstreamer_init();

// Builds, prerolls and starts the pipeline of the demuxer's pad "video_{video_index}", sought
// to `start_s` when it is above 0. Blocks up to 20 s per wait: never on the UI thread.
// `paused_wait` bounds each wait for the preroll; only tests shorten it.
inline constexpr std::chrono::milliseconds kPausedWait{20'000};
Result<GstVideoPipeline> build_gstreamer_pipeline(
    const std::filesystem::path& path, std::uint64_t video_index, std::uint8_t backend,
    std::optional<OutputSize> output_size, double start_s, std::uint64_t capacity,
    std::chrono::milliseconds paused_wait = kPausedWait);

}  // namespace vexo
