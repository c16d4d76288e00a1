#include "recorder/recorder.h"

#include <fmt/format.h>

#include <string>
#include <system_error>
#include <utility>

#include "base/thread_retirement.h"
#include "i18n/i18n.h"
#include "recorder/h264_encoder.h"
#include "recorder/mp4_writer.h"
#include "recorder/nal_units.h"
#include "recorder/rgb_to_i420.h"

namespace vexo {

// [SECTION] The handle

namespace {

constexpr std::size_t kMinSide = 16;
constexpr std::size_t kWriteBuffer = 8192;
constexpr std::uint32_t kMovieTimescale = 1000;
constexpr char kThreadFailed[] = "thread d'encodage";

// Closes the channel first, so the thread sees its end, then hands the thread to the joiner.
void let_go(Recorder& r) noexcept {
  r.frames.reset();
  if (r.thread) retire_thread(std::move(*r.thread));
  r.thread.reset();
}

}  // namespace

Recorder& Recorder::operator=(Recorder&& other) noexcept {
  if (this != &other) {
    let_go(*this);
    frames = std::move(other.frames);
    thread = std::move(other.thread);
    outcome = std::move(other.outcome);
    dropped = std::move(other.dropped);
    started = other.started;
    last_frame = other.last_frame;
    frames_sent = other.frames_sent;
    fps = other.fps;
  }
  return *this;
}

Recorder::~Recorder() {
  let_go(*this);
}

Recorder start_recorder(const std::filesystem::path& path, std::uint32_t fps) {
  Recorder r;
  r.fps = fps;
  r.started = std::chrono::steady_clock::now();
  r.outcome = std::make_shared<std::optional<Result<std::uint64_t>>>();
  r.dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
  auto [tx, rx] = make_bounded_channel<QueuedFrame>(kRecordChannelFrames);
  try {
    r.thread.emplace(
        [rx = std::move(rx), path, fps, dropped = r.dropped, outcome = r.outcome]() mutable {
          // Anything thrown (memory exhausted) leaves the outcome empty: the stop reports it.
          try {
            *outcome = record_mp4_video(std::move(rx), path, fps, std::move(dropped));
          } catch (...) {
          }
        });
  } catch (const std::system_error&) {
    *r.outcome = Result<std::uint64_t>(Err(kThreadFailed));
    return r;  // no channel: every send reports the end
  }
  r.frames.emplace(std::move(tx));
  return r;
}

FrameSend send_frame(Recorder& recorder, RecordFrame frame) {
  if (!recorder.frames) return FrameSend::ended;
  QueuedFrame queued{std::move(frame), recorder.dropped->load(std::memory_order_relaxed)};
  switch (recorder.frames->try_send(queued)) {
    case TrySend::sent:
      return FrameSend::sent;
    case TrySend::full:
      recorder.dropped->fetch_add(1, std::memory_order_relaxed);
      return FrameSend::dropped;
    case TrySend::closed:
      break;
  }
  return FrameSend::ended;
}

Result<std::uint64_t> stop_recorder(Recorder recorder) {
  // A moved-from handle keeps an empty thread object.
  if (!recorder.thread || !recorder.thread->joinable()) {
    if (recorder.outcome && recorder.outcome->has_value()) return std::move(**recorder.outcome);
    return Err(translate("déjà arrêté", "already stopped"));
  }
  recorder.frames.reset();
  recorder.thread->join();
  recorder.thread.reset();
  if (!recorder.outcome->has_value()) return Err(kThreadFailed);
  return std::move(**recorder.outcome);
}

// [SECTION] The encoding thread

namespace {

// What the loop holds once the first frame has been encoded.
struct OpenFile {
  Mp4Writer writer;
  std::uint32_t track = 1;
};

// Creates the file from the first encoded frame's parameter sets.
Result<OpenFile> open_file(const std::filesystem::path& path, std::uint32_t fps, std::size_t width,
                           std::size_t height,
                           std::span<const std::span<const std::uint8_t>> units) {
  std::span<const std::uint8_t> sps, pps;
  for (const auto& unit : units) {
    const std::uint8_t type = nal_unit_type(unit);
    if (type == kNalSps && sps.empty()) sps = unit;
    if (type == kNalPps && pps.empty()) pps = unit;
  }
  if (sps.empty() || pps.empty()) {
    return Err(translate("H.264 : SPS/PPS absents de la première frame.",
                         "H.264: SPS/PPS missing from the first frame."));
  }
  auto writer = Mp4Writer::start(path, Mp4FileType{}, kMovieTimescale, kWriteBuffer);
  if (!writer) {
    return Err(
        fmt::format(fmt::runtime(translate("Création du fichier : {}", "Creating the file: {}")),
                    writer.error()));
  }
  Mp4VideoTrack track;
  track.timescale = fps;
  track.width = static_cast<std::uint16_t>(width);
  track.height = static_cast<std::uint16_t>(height);
  track.sps.assign(sps.begin(), sps.end());
  track.pps.assign(pps.begin(), pps.end());
  auto number = writer->add_track(track);
  if (!number) return Err(fmt::format("MP4 piste : {}", number.error()));
  return OpenFile{std::move(writer).value(), *number};
}

// The sample clock: written samples start where the previous one ends, and frames that
// gave no sample lengthen the previous one by a tick each.
struct SampleClock {
  std::uint64_t next_start = 0;
  std::uint64_t samples = 0;
  std::uint64_t pending_ticks = 0;  // frames without a sample since the last one
  std::uint64_t drops_seen = 0;

  void note_drops(std::uint64_t total) {
    if (total > drops_seen) pending_ticks += total - drops_seen;
    drops_seen = std::max(drops_seen, total);
  }
  // Before a sample is written, and at the end: lengthens the last sample. Before the first
  // sample there is nothing to lengthen and the video simply starts later.
  void settle(Mp4Writer* writer) {
    if (pending_ticks > 0 && samples > 0 && writer != nullptr) {
      while (pending_ticks > 0) {
        const auto ticks =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(pending_ticks, UINT32_MAX));
        writer->extend_last_sample(ticks);
        next_start += ticks;
        pending_ticks -= ticks;
      }
    }
    pending_ticks = 0;
  }
};

}  // namespace

Result<std::uint64_t> record_mp4_video(BoundedReceiver<QueuedFrame> frames,
                                       const std::filesystem::path& path, std::uint32_t fps,
                                       DropCount dropped, const RecordHooks& hooks) {
  std::optional<H264Encoder> encoder;
  std::size_t width = 0;
  std::size_t height = 0;
  std::optional<OpenFile> file;
  I420Picture picture;
  std::vector<std::uint8_t> sample;
  SampleClock clock;

  while (auto queued = frames.receive()) {  // 1.
    clock.note_drops(queued->dropped_before);
    const RecordFrame& frame = queued->frame;
    if (frame.width < kMinSide || frame.height < kMinSide) continue;  // 2.
    // A frame whose size does not match its bytes, or is odd, is not a picture we can take.
    if (frame.width % 2 != 0 || frame.height % 2 != 0 ||
        frame.pixels.size() != frame.width * frame.height * 3) {
      continue;
    }
    if (!encoder) {  // 3.
      auto made = H264Encoder::create();
      if (!made) return Err(fmt::format("OpenH264 : {}", made.error()));
      encoder.emplace(std::move(made).value());
      width = frame.width;
      height = frame.height;
    }
    if (frame.width != width || frame.height != height) continue;  // 4.
    picture.resize(width, height);                                 // 5.
    rgb_to_i420(frame.pixels, width, height, picture.y(), picture.u(), picture.v());
    auto stream = encoder->encode(picture);  // 6.
    if (!stream) return Err(fmt::format("encodage : {}", stream.error()));
    const auto units = split_nal_units(*stream);  // 7.
    if (!file && !units.empty()) {                // 8.
      auto opened = open_file(path, fps, width, height, units);
      if (!opened) return std::move(opened).take_error();
      file.emplace(std::move(opened).value());
    }
    const PackedSample packed = pack_sample(units, sample);  // 9.
    if (packed.empty || !file) {
      clock.pending_ticks += 1;  // skipped by the rate control, or parameter sets alone
      continue;
    }
    clock.settle(&file->writer);
    if (hooks.fail_sample && *hooks.fail_sample == clock.samples) {
      return Err(
          fmt::format(fmt::runtime(translate("MP4 échantillon : {}", "MP4 sample: {}")), "test"));
    }
    Mp4Sample s;  // 10.
    s.start = clock.next_start;
    s.duration = 1;
    s.sync = packed.sync;
    s.data = sample;
    if (auto written = file->writer.write_sample(file->track, s); !written) {
      return Err(fmt::format(fmt::runtime(translate("MP4 échantillon : {}", "MP4 sample: {}")),
                             written.error()));
    }
    ++clock.samples;
    clock.next_start += 1;
  }
  if (!file) return Err(translate("Aucune frame enregistrée.", "No frame recorded."));  // 11.
  if (dropped) clock.note_drops(dropped->load());
  clock.settle(&file->writer);
  if (auto finished = file->writer.finish(); !finished) {
    return Err(fmt::format("MP4 finalisation : {}", finished.error()));
  }
  return clock.samples;
}

}  // namespace vexo
