#pragma once
// The decoding thread of a player ("vexoviewer-video"): it tries the backends in order, the
// remembered one first, reports the outcome in the shared status, then serves the player's
// seeks and sends it frame sets tagged with the seek generation.
//
// Call flow: initial commands -> each candidate until one delivers its first frame set (or
// all the tracks end without a frame) -> status and remembrance -> serving loop (a command,
// else the waiting set offered, else one poll of the decoder).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "kelo-video/backends.h"
#include "kelo-video/nv12.h"
#include "video_decode/decoder_set.h"
#include "video_decode/start_decoder.h"
#include "video_player/messages.h"

namespace vexo {

class AccelerationStore;

struct DecodingThreadInputs {
  kelo::video::DecoderConfig config;
  BoundedSender<FrameMessage> frames;  // capacity 8
  Receiver<SeekCommand> commands;      // unbounded
  std::function<void()> repaint;       // safe to call from any thread
  std::shared_ptr<kelo::video::SharedDecoderStatus> status;
  double start_s = 0;
};

using DecoderStart =
    std::function<Result<DecoderSet>(const kelo::video::DecoderConfig&, std::uint8_t backend,
                                     double start_s, const std::vector<bool>& track_mask)>;
// Why a track decoder whose frames closed ended; nothing at the end of the video.
using DecoderEndReason = std::function<std::optional<std::string>(TrackDecoder&)>;

// What the thread waits on and starts; the defaults are the program's. Tests put in fakes so
// that a 20 s limit passes without waiting for it.
struct DecodingThreadServices {
  DecoderStart start = start_decoder;
  DecoderEndReason end_reason = track_decoder_error;
  std::function<std::chrono::steady_clock::time_point()> now = [] {
    return std::chrono::steady_clock::now();
  };
  std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds d) {
    std::this_thread::sleep_for(d);
  };
  std::chrono::steady_clock::duration first_frame_limit = std::chrono::seconds(20);
  AccelerationStore* acceleration = nullptr;  // the process's store when null
};

// Returns when the work is over: a Stop, a closed channel, a failure, or `stop` requested.
void decoding_thread_main(DecodingThreadInputs inputs, const std::stop_token& stop);
void decoding_thread_main(DecodingThreadInputs inputs, const DecodingThreadServices& services,
                          const std::stop_token& stop);

struct DecoderFailed {
  std::string text;
};
// Nothing yet, a decoder's failure, or one picture per track of the video (placeholders for
// the tracks not decoded).
using DecoderPoll =
    std::variant<std::monostate, DecoderFailed, std::vector<kelo::video::Nv12Frame>>;

// Takes at most one picture per decoder whose slot is empty; marks the decoders whose frames
// closed as finished. A set is complete only when every decoder has a picture, so the two
// tracks of a 360 video stay paired.
DecoderPoll poll_decoder(DecoderSet& set, const DecoderEndReason& end_reason);

// Replaces the status's error; the backend label and `decoding` stay.
void set_status_error(kelo::video::SharedDecoderStatus& status, std::string text);

}  // namespace vexo
