#pragma once
// The order in which a player tries the decoder backends: the engine's hardware chains, then
// the processor, the backend that worked last time on this machine first.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelo-video/backends.h"

namespace vexo {

class AccelerationStore;

// The labels remembered per engine key.
struct RememberedBackends {
  std::optional<std::string> ffmpeg;
  std::optional<std::string> gstreamer;
};

RememberedBackends remembered_backends(AccelerationStore& store);

// Backend ids to try in order. A remembered label that names no backend of the list changes
// nothing. The GStreamer engine falls back on the whole ffmpeg list, in its fixed order.
std::vector<std::uint8_t> decoder_candidates(bool scaled, kelo::video::VideoEngine engine,
                                             const RememberedBackends& remembered);

}  // namespace vexo
