#pragma once
// A player without a decoding thread, built around channels the test holds the other ends
// of, and a clock the test moves.

#include <chrono>
#include <vector>

#include "video_player/video_player.h"

namespace vexo::testing {

struct PlayerRig {
  BoundedSender<FrameMessage> frames_tx;
  Receiver<SeekCommand> commands_rx;
  PlayerInstant t0;
  VideoPlayer player;

  PlayerInstant at(double seconds) const {
    return t0 + std::chrono::duration_cast<PlayerClock::duration>(
                    std::chrono::duration<double>(seconds));
  }
  void update(double t, double now_s, TimeStep step = TimeStep::Playback) {
    video_player_update(player, t, at(now_s), step);
  }

  // A frame set of placeholders, one per track, stamped `time_s`.
  bool send(double time_s, std::uint64_t generation, std::size_t tracks = 1) {
    FrameMessage msg;
    msg.generation = generation;
    for (std::size_t i = 0; i < tracks; ++i) {
      kelo::video::Nv12Frame f;
      f.time_s = time_s;
      msg.frames.push_back(std::move(f));
    }
    return frames_tx.try_send(msg) == TrySend::sent;
  }

  // Every seek sent since the last call (a Stop is skipped).
  std::vector<Seek> seeks() {
    std::vector<Seek> out;
    while (auto got = commands_rx.try_receive().value)
      if (auto* s = std::get_if<Seek>(&*got)) out.push_back(std::move(*s));
    return out;
  }
};

inline PlayerRig make_player_rig(double duration_s, double start_s = 0, std::size_t tracks = 1) {
  auto [ftx, frx] = make_bounded_channel<FrameMessage>(kFrameChannelCapacity);
  auto [ctx, crx] = make_channel<SeekCommand>();
  const PlayerInstant t0 = PlayerClock::now();
  PlayerStart start{std::move(frx),
                    std::move(ctx),
                    std::make_shared<kelo::video::SharedDecoderStatus>(),
                    tracks,
                    start_s,
                    duration_s,
                    30.0};
  return PlayerRig{std::move(ftx), std::move(crx), t0, new_video_player(std::move(start), t0)};
}

inline FrameSet frame_set_at(double time_s) {
  FrameSet set;
  set.frames.emplace_back().time_s = time_s;
  set.time_s = time_s;
  return set;
}

}  // namespace vexo::testing
