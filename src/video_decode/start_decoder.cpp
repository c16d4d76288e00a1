#include "video_decode/start_decoder.h"

namespace vexo {

Result<DecoderSet> start_decoder(const kelo::video::DecoderConfig& config, std::uint8_t backend,
                                 double start_s, const std::vector<bool>& track_mask) {
  return Err("ffmpeg");
}

}  // namespace vexo
