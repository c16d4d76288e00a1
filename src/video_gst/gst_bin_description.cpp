/*
 * Writes the text of a decoding chain from a codec, a backend and an optional size. The codec
 * picks a row of element names, the backend picks the decoder and the converters around it, and
 * the parts are joined with " ! ". H264 on backend 2 without a size gives queue, h264parse,
 * avdec_h264, videoconvertscale and a final caps filter.
 */
#include "video_gst/gst_bin_description.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <vector>

#include "i18n/i18n.h"
#include "video_gst/gst_pipeline.h"

namespace vexo {

namespace {

struct CodecElements {
  const char* parser;
  const char* nvdec;
  const char* vaapi;
  const char* cpu;
};

constexpr CodecElements kH264{"h264parse", "nvh264dec", "vah264dec", "avdec_h264"};
constexpr CodecElements kH265{"h265parse", "nvh265dec", "vah265dec", "avdec_h265"};

// The quotes keep caps holding commas and parentheses together as one property value when the
// description is parsed.
std::string caps_filter(std::string_view caps) {
  return fmt::format("capsfilter caps=\"{}\"", caps);
}

}  // namespace

Result<GstCodec> gst_codec_of_caps(std::string_view structure_name) {
  if (structure_name == "video/x-h264") return GstCodec::H264;
  if (structure_name == "video/x-h265") return GstCodec::H265;
  return Err(
      fmt::format(fmt::runtime(translate("codec non pris en charge : {}", "unsupported codec: {}")),
                  structure_name));
}

std::string gst_bin_description(GstCodec codec, std::uint8_t backend,
                                const std::optional<OutputSize>& output_size) {
  const CodecElements& names = codec == GstCodec::H264 ? kH264 : kH265;
  // Starts with a comma because it is appended to caps: 1280 by 720 gives
  // ",width=1280,height=720", and no size adds nothing.
  const std::string size =
      output_size ? fmt::format(",width={},height={}", output_size->width, output_size->height)
                  : std::string();
  // Caps without a memory feature mean system memory, so each chain ends in frames the processor
  // can read.
  const std::string output = caps_filter("video/x-raw,format=NV12" + size);
  std::vector<std::string> elements{"queue", names.parser};
  switch (backend) {
    case 2:
      elements.insert(elements.end(), {names.cpu, "videoconvertscale", output});
      break;
    case 1:
      // VA-API has no download element: a second vapostproc maps the frames out of VAMemory
      // into system memory.
      elements.insert(
          elements.end(),
          {names.vaapi, "vapostproc",
           caps_filter("video/x-raw(memory:VAMemory),format=NV12" + size), "vapostproc", output});
      break;
    default:
      // The size is already fixed in the CUDA caps, so scaling happens before the download and
      // only the smaller picture is copied.
      elements.insert(elements.end(),
                      {names.nvdec, "cudaconvertscale",
                       caps_filter("video/x-raw(memory:CUDAMemory),format=NV12" + size),
                       "cudadownload", output});
      break;
  }
  return fmt::format("{}", fmt::join(elements, " ! "));
}

}  // namespace vexo
