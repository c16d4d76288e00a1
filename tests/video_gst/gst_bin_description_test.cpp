/*
 * Compares the text of the GStreamer bin built for a codec, a backend id and an optional size with
 * whole expected strings, so a changed element, caps field or order fails. It also checks how a
 * demuxer's caps name becomes a codec or an error, and how a refused pad link is named. The cases
 * compare text and enum values; no pipeline is started here.
 */
#include "video_gst/gst_bin_description.h"

#include <gtest/gtest.h>

#include "testing/scoped_lang.h"
#include "video_gst/gst_pad_added.h"
#include "video_gst/gst_pipeline.h"

namespace vexo {
namespace {

struct BinCase {
  GstCodec codec;
  std::uint8_t backend;
  // Without a size, width and height are left out of the caps. With one, they stand in each
  // capsfilter of the chain, and odd values such as 321x241 are kept unrounded.
  std::optional<OutputSize> size;
  const char* description;
};

// In the hardware chains the first capsfilter holds the converted picture in device memory. The
// second, after vapostproc or cudadownload, has no memory feature and so asks for system memory.
TEST(GstBinDescription, CodecBackendAndSize) {
  const BinCase cases[] = {
      {GstCodec::H264, 2, std::nullopt,
       R"(queue ! h264parse ! avdec_h264 ! videoconvertscale ! capsfilter caps="video/x-raw,format=NV12")"},
      {GstCodec::H265, 2, OutputSize{640, 360},
       R"(queue ! h265parse ! avdec_h265 ! videoconvertscale ! capsfilter caps="video/x-raw,format=NV12,width=640,height=360")"},
      {GstCodec::H264, 1, std::nullopt,
       R"(queue ! h264parse ! vah264dec ! vapostproc ! capsfilter caps="video/x-raw(memory:VAMemory),format=NV12" ! vapostproc ! capsfilter caps="video/x-raw,format=NV12")"},
      {GstCodec::H265, 1, OutputSize{321, 241},
       R"(queue ! h265parse ! vah265dec ! vapostproc ! capsfilter caps="video/x-raw(memory:VAMemory),format=NV12,width=321,height=241" ! vapostproc ! capsfilter caps="video/x-raw,format=NV12,width=321,height=241")"},
      {GstCodec::H264, 0, OutputSize{1280, 720},
       R"(queue ! h264parse ! nvh264dec ! cudaconvertscale ! capsfilter caps="video/x-raw(memory:CUDAMemory),format=NV12,width=1280,height=720" ! cudadownload ! capsfilter caps="video/x-raw,format=NV12,width=1280,height=720")"},
      // Any id but the processor's and VA-API's builds the NVDEC chain.
      {GstCodec::H265, 9, std::nullopt,
       R"(queue ! h265parse ! nvh265dec ! cudaconvertscale ! capsfilter caps="video/x-raw(memory:CUDAMemory),format=NV12" ! cudadownload ! capsfilter caps="video/x-raw,format=NV12")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gst_bin_description(c.codec, c.backend, c.size), c.description);
  }
}

TEST(GstBinDescription, CodecOfTheDemuxersCaps) {
  EXPECT_EQ(*gst_codec_of_caps("video/x-h264"), GstCodec::H264);
  EXPECT_EQ(*gst_codec_of_caps("video/x-h265"), GstCodec::H265);
  // The error text is translated, so the language is set before the call that produces it.
  const ScopedLang fr(Lang::Fr);
  auto other = gst_codec_of_caps("video/x-vp9");
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), "codec non pris en charge : video/x-vp9");
}

TEST(GstBinDescription, RefusedPadLinksByName) {
  // -9 is not a GstPadLinkReturn value and checks the fallback, which shares its name with
  // GST_PAD_LINK_REFUSED.
  const std::pair<int, const char*> cases[] = {
      {GST_PAD_LINK_WRONG_HIERARCHY, "WrongHierarchy"},
      {GST_PAD_LINK_WAS_LINKED, "WasLinked"},
      {GST_PAD_LINK_WRONG_DIRECTION, "WrongDirection"},
      {GST_PAD_LINK_NOFORMAT, "Noformat"},
      {GST_PAD_LINK_NOSCHED, "Nosched"},
      {GST_PAD_LINK_REFUSED, "Refused"},
      {-9, "Refused"},
  };
  for (const auto& [result, name] : cases) EXPECT_STREQ(gst::pad_link_result_name(result), name);
}

}  // namespace
}  // namespace vexo
