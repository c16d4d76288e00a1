#pragma once
// Starting one backend's decoders from a time, one per track the mask selects.

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "kelo-video/backends.h"
#include "video_decode/decoder_set.h"

namespace vexo {

// Blocks while processes or pipelines start: on the decoding thread, never the UI thread.
// A mask shorter than the config's tracks decodes the tracks it has no entry for.
Result<DecoderSet> start_decoder(const kelo::video::DecoderConfig& config, std::uint8_t backend,
                                 double start_s, const std::vector<bool>& track_mask);

}  // namespace vexo
