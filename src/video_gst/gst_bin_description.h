#pragma once
// The decoding chain a pipeline links after its demuxer's video pad, as a GStreamer bin
// description: parser, decoder of the backend, conversion to NV12 at the asked size (on the
// GPU for the hardware backends, then a download to system memory).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vexo {

struct OutputSize;

enum class GstCodec : std::uint8_t { H264, H265 };

// The codec of a demuxer pad's caps structure name; the error names the unsupported one.
Result<GstCodec> gst_codec_of_caps(std::string_view structure_name);

// Backend 2 decodes on the processor, 1 through VA-API; any other id builds the NVDEC chain.
std::string gst_bin_description(GstCodec codec, std::uint8_t backend,
                                const std::optional<OutputSize>& output_size);

}  // namespace vexo
