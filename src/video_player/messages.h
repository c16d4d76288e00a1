#pragma once
// The two kinds of message between a video player and its decoding thread.

#include <cstdint>
#include <variant>
#include <vector>

#include "kelo-video/nv12.h"

namespace vexo {

// Restart decoding at `time_s` with that mask (a track without an entry is decoded) and tag
// the frames that follow with `generation`.
struct Seek {
  std::vector<bool> track_mask;
  double time_s = 0;
  std::uint64_t generation = 0;
};
struct Stop {};
using SeekCommand = std::variant<Seek, Stop>;

// One picture per entry of the config's tracks; a track not decoded holds a placeholder
// (no bytes, size 0 x 0, the time and index of the set's first decoded picture).
struct FrameMessage {
  std::vector<kelo::video::Nv12Frame> frames;
  std::uint64_t generation = 0;
};

}  // namespace vexo
