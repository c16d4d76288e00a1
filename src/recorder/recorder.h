#pragma once
// A recording of the 3D environment's view: the caller sends RGB frames, an encoding thread
// converts, encodes and writes them to an MP4 file, and stopping gives back the number of
// samples written or the error text. The 3D environment is the only caller.
//
//   Recorder rec = start_recorder(path, 30);
//   each paced capture:  if (send_frame(rec, std::move(frame)) == FrameSend::sent) count it;
//   at the end:          Result<std::uint64_t> samples = stop_recorder(std::move(rec));

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "base/channel.h"
#include "base/result.h"

namespace vexo {

// One captured picture: 3 bytes per pixel (red, green, blue), rows top to bottom, no padding.
struct RecordFrame {
  std::vector<std::uint8_t> pixels;
  std::size_t width = 0;
  std::size_t height = 0;
};

// A frame in the channel, with the number of frames the channel refused before it since the
// recording started: the thread lengthens the previous sample by the difference, so the
// video keeps the pace of the captures.
struct QueuedFrame {
  RecordFrame frame;
  std::uint64_t dropped_before = 0;
};

// The frames refused over the whole recording, read by the thread at its end for those after
// the last queued frame.
using DropCount = std::shared_ptr<std::atomic<std::uint64_t>>;

// Frames waiting for the encoder. A full channel refuses a frame instead of queueing it: a
// 1080p frame is 6 MB, and an encoder that falls behind must not eat the memory.
inline constexpr std::size_t kRecordChannelFrames = 16;

struct Recorder {
  std::optional<BoundedSender<QueuedFrame>> frames;               // none once closed
  std::optional<std::jthread> thread;                             // none once joined
  std::shared_ptr<std::optional<Result<std::uint64_t>>> outcome;  // the thread's own result
  DropCount dropped;
  std::chrono::steady_clock::time_point started;
  std::optional<std::chrono::steady_clock::time_point> last_frame;  // the caller's
  std::uint64_t frames_sent = 0;                                    // the caller's
  std::uint32_t fps = 30;

  Recorder() = default;
  Recorder(Recorder&&) noexcept = default;
  Recorder& operator=(Recorder&&) noexcept;
  // Dropped without a stop: the channel closes and the thread, retired, finishes the file
  // as on a stop; its result is lost.
  ~Recorder();
};

Recorder start_recorder(const std::filesystem::path& path, std::uint32_t fps);

enum class FrameSend {
  sent,
  dropped,  // the channel was full; the frame counts as a dropped frame
  ended,    // the encoding thread has ended (an error); the frame is not counted
};

// Never blocks.
FrameSend send_frame(Recorder& recorder, RecordFrame frame);

// Closes the channel, waits for the last queued frame to be written and gives the thread's
// result: the number of samples written, or its error text.
Result<std::uint64_t> stop_recorder(Recorder recorder);

// For tests: lets a test make a given sample's write fail, as a full disk would.
struct RecordHooks {
  std::optional<std::uint64_t> fail_sample;  // 0-based index of the sample that fails
};

// The encoding thread's body: takes frames until the channel closes, gives the number of
// samples written or the error text (in the current language).
Result<std::uint64_t> record_mp4_video(BoundedReceiver<QueuedFrame> frames,
                                       const std::filesystem::path& path, std::uint32_t fps,
                                       DropCount dropped, const RecordHooks& hooks = {});

}  // namespace vexo
