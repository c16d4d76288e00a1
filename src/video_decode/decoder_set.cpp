#include "video_decode/decoder_set.h"

namespace vexo {

std::optional<std::string> track_decoder_error(TrackDecoder& decoder) { return std::nullopt; }

}  // namespace vexo
