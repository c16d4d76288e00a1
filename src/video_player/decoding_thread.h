#pragma once
// The decoding thread of a player ("vexoviewer-video"): it tries the backends in order, the
// remembered one first, reports the outcome in the shared status, then serves the player's
// seeks and sends it frame sets tagged with the seek generation.

#include <functional>
#include <memory>
#include <stop_token>

#include "base/channel.h"
#include "kelo-video/backends.h"
#include "video_player/messages.h"

namespace vexo {

struct DecodingThreadInputs {
  kelo::video::DecoderConfig config;
  BoundedSender<FrameMessage> frames;  // capacity 8
  Receiver<SeekCommand> commands;      // unbounded
  std::function<void()> repaint;       // safe to call from any thread
  std::shared_ptr<kelo::video::SharedDecoderStatus> status;
  double start_s = 0;
};

// Returns when the work is over: a Stop, a closed channel, a failure, or `stop` requested.
void decoding_thread_main(DecodingThreadInputs inputs, const std::stop_token& stop);

}  // namespace vexo
