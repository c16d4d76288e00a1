/*
 * Checks the packing of a mapped NV12 frame and the time given to a sample, on GStreamer objects
 * built by hand instead of decoded from a file. PaddedNv12 computes each picture byte from its row
 * and column, and the packing test rebuilds the same bytes without gaps to compare. Both tests
 * initialise GStreamer before they create any of its objects.
 */
#include "video_gst/gst_frame_reader.h"

#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <vector>

#include "video_gst/gst_pipeline.h"

namespace vexo {
namespace {

// A mapped NV12 picture whose rows are padded: its planes' strides exceed the row's bytes.
class PaddedNv12 {
 public:
  PaddedNv12(int width, int height) {
    // This call also fills in default strides, offsets and size, so it must come before the lines
    // that override them.
    gst_video_info_set_format(&info_, GST_VIDEO_FORMAT_NV12, width, height);
    // Wider rows than GStreamer's own alignment, so that a copy keeping the stride shows.
    info_.stride[0] = width + 11;
    info_.stride[1] = width + 13;
    // Seven spare bytes separate the planes, so chroma is found only through its offset. For 5x3
    // the strides are 16 and 18, chroma starts at 16 * 3 + 7 = 55, and the size is 55 + 18 * 2 =
    // 91.
    info_.offset[1] = static_cast<gsize>(info_.stride[0]) * height + 7;
    info_.size = info_.offset[1] + static_cast<gsize>(info_.stride[1]) * ((height + 1) / 2);
    buffer_ = gst_buffer_new_allocate(nullptr, info_.size, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer_, &map, GST_MAP_WRITE);
    // The whole buffer is filled first and the picture written over it. At the sizes tested luma
    // reaches at most 53 and chroma 149, so a 0xEE (238) in the packed result can only be padding.
    for (gsize i = 0; i < map.size; ++i) map.data[i] = 0xEE;  // padding
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) map.data[r * info_.stride[0] + c] = luma(r, c);
    }
    for (int r = 0; r < (height + 1) / 2; ++r) {
      // A chroma row holds a pair of bytes for every two columns, rounded up: 6 bytes for width 5,
      // 2 for width 1.
      for (int c = 0; c < 2 * ((width + 1) / 2); ++c) {
        map.data[info_.offset[1] + r * info_.stride[1] + c] = chroma(r, c);
      }
    }
    gst_buffer_unmap(buffer_, &map);
    // The buffer carries no video meta, so the mapped frame takes its strides and offsets from
    // info_.
    mapped_ = gst_video_frame_map(&frame_, &info_, buffer_, GST_MAP_READ);
  }
  ~PaddedNv12() {
    // A frame that failed to map has nothing to unmap. The unmapping comes before this object
    // gives up its own buffer reference.
    if (mapped_) gst_video_frame_unmap(&frame_);
    gst_buffer_unref(buffer_);
  }
  // A copy would unmap the frame and drop the buffer reference a second time.
  PaddedNv12(const PaddedNv12&) = delete;
  PaddedNv12& operator=(const PaddedNv12&) = delete;

  static std::uint8_t luma(int r, int c) { return static_cast<std::uint8_t>(16 * r + c); }
  static std::uint8_t chroma(int r, int c) { return static_cast<std::uint8_t>(128 + 16 * r + c); }

  bool mapped() const { return mapped_; }
  const GstVideoFrame& frame() const { return frame_; }

 private:
  GstVideoInfo info_;
  GstBuffer* buffer_ = nullptr;
  GstVideoFrame frame_;
  bool mapped_ = false;
};

TEST(PackNv12, RowsArePackedWithoutTheirStrideAndOddSizesRoundTheChromaUp) {
  ASSERT_EQ(ensure_gstreamer_init(), std::nullopt);
  const auto pool = kelo::video::FramePool::make();
  // Packed sizes are 24 + 12 = 36 bytes for 6x4, 15 + 12 = 27 for 5x3 and 1 + 2 = 3 for 1x1.
  for (const auto& [w, h] : {std::pair{6, 4}, std::pair{5, 3}, std::pair{1, 1}}) {
    const PaddedNv12 picture(w, h);
    ASSERT_TRUE(picture.mapped());
    auto packed = gst::pack_nv12(picture.frame(), *pool);
    ASSERT_TRUE(packed) << packed.error();
    std::vector<std::uint8_t> expected;
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) expected.push_back(PaddedNv12::luma(r, c));
    }
    for (int r = 0; r < (h + 1) / 2; ++r) {
      for (int c = 0; c < 2 * ((w + 1) / 2); ++c) expected.push_back(PaddedNv12::chroma(r, c));
    }
    ASSERT_EQ(packed->size(), kelo::video::nv12_frame_bytes(w, h));
    EXPECT_EQ(std::vector<std::uint8_t>(packed->data(), packed->data() + packed->size()), expected)
        << w << "x" << h;
  }
}

struct TimeCase {
  const char* name;
  GstFormat format;
  GstClockTime pts;
  // 0.25 is the fallback passed to sample_time, so it shows that no stream time was found.
  double expected_s;
};

TEST(SampleTime, StreamTimeOfThePresentationTimeElseTheStart) {
  ASSERT_EQ(ensure_gstreamer_init(), std::nullopt);
  const TimeCase cases[] = {
      {"stream time", GST_FORMAT_TIME, 3 * GST_SECOND / 2, 1.5},
      {"no presentation time", GST_FORMAT_TIME, GST_CLOCK_TIME_NONE, 0.25},
      {"segment in bytes", GST_FORMAT_BYTES, GST_SECOND, 0.25},
      // Before the segment's start there is no stream time.
      {"before the segment", GST_FORMAT_TIME, GST_SECOND / 2, 0.25},
  };
  for (const auto& c : cases) {
    GstBuffer* buffer = gst_buffer_new();
    GST_BUFFER_PTS(buffer) = c.pts;
    GstSegment segment;
    gst_segment_init(&segment, c.format);
    if (c.format == GST_FORMAT_TIME) {
      // As after a seek to 1 s: the segment starts there and its stream time with it.
      segment.start = GST_SECOND;
      // Stream time is pts - start + time: 1.5 s gives 1.5 - 1 + 1 = 1.5, while 0.5 s lies before
      // the start and has none.
      segment.time = GST_SECOND;
    }
    // The sample copies the segment, so its fields must be set by now. It also takes its own
    // reference to the buffer, which is why both are released below.
    GstSample* sample = gst_sample_new(buffer, nullptr, &segment, nullptr);
    EXPECT_DOUBLE_EQ(gst::sample_time(sample, buffer, 0.25), c.expected_s) << c.name;
    gst_sample_unref(sample);
    gst_buffer_unref(buffer);
  }
}

}  // namespace
}  // namespace vexo
