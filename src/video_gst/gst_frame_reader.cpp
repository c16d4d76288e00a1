/*
 * Copies each decoded picture out of GStreamer's memory and sends it on. The loop pulls a sample,
 * maps its buffer, packs the planes into a pool buffer and dates the result from the sample's
 * segment. Only that copy goes into the channel, so the sample can be released before the send. A
 * failure on the way is kept as the first error and ends the loop.
 */
#include "video_gst/gst_frame_reader.h"

#include <gst/video/video.h>

#include <cstring>

#include "base/platform.h"

namespace vexo::gst {

namespace {

using kelo::video::Nv12Frame;

// Bounds how long one pull blocks, and so how late a stop request or a bus error is noticed while
// no picture comes.
constexpr GstClockTime kPullTimeout = 100 * GST_MSECOND;

struct SampleUnref {
  void operator()(GstSample* sample) const { gst_sample_unref(sample); }
};

// One sample as a picture, or the error that ends the reader.
Result<Nv12Frame> frame_of_sample(GstSample* sample, kelo::video::FramePool& pool, double start_s) {
  // Buffer and caps are borrowed from the sample: they stay valid while it lives and are not
  // unreferenced here.
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (buffer == nullptr) return Err("image sans tampon");
  GstCaps* caps = gst_sample_get_caps(sample);
  if (caps == nullptr) return Err("image sans caps");
  GstVideoInfo info;
  if (!gst_video_info_from_caps(&info, caps)) return Err("Failed to create VideoInfo from caps");
  GstVideoFrame mapped;
  if (!gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ)) return Err("image illisible");
  auto bytes = pack_nv12(mapped, pool);
  gst_video_frame_unmap(&mapped);
  // Tested only after the unmap, so that a failed pack does not leave the buffer mapped.
  if (!bytes) return std::move(bytes).take_error();
  Nv12Frame frame;
  frame.data = std::move(*bytes);
  frame.time_s = sample_time(sample, buffer, start_s);
  frame.width = static_cast<std::uint32_t>(GST_VIDEO_INFO_WIDTH(&info));
  frame.height = static_cast<std::uint32_t>(GST_VIDEO_INFO_HEIGHT(&info));
  return frame;
}

}  // namespace

double sample_time(GstSample* sample, GstBuffer* buffer, double start_s) {
  const GstSegment* segment = gst_sample_get_segment(sample);
  if (segment == nullptr || !GST_BUFFER_PTS_IS_VALID(buffer) ||
      segment->format != GST_FORMAT_TIME) {
    return start_s;
  }
  const guint64 stream_time =
      gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
  // NONE means the time lies outside the segment. Otherwise nanoseconds become seconds: 1500000000
  // gives 1.5.
  if (stream_time == GST_CLOCK_TIME_NONE) return start_s;
  return static_cast<double>(stream_time) / 1e9;
}

Result<kelo::video::FrameBytes> pack_nv12(const GstVideoFrame& frame,
                                          kelo::video::FramePool& pool) {
  const auto width = static_cast<std::uint32_t>(GST_VIDEO_FRAME_WIDTH(&frame));
  const auto height = static_cast<std::uint32_t>(GST_VIDEO_FRAME_HEIGHT(&frame));
  if (GST_VIDEO_FRAME_N_PLANES(&frame) < 2) return Err("Plane index higher than number of planes");
  kelo::video::FrameBytes bytes = pool.take(kelo::video::nv12_frame_bytes(width, height));
  std::uint8_t* out = bytes.data();
  const auto copy_plane = [&](int plane, std::size_t row_bytes, std::size_t rows) {
    const auto* src = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
    const auto stride = static_cast<std::size_t>(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane));
    // `out` runs on from one plane to the next. A 5×3 picture takes 3 rows of 5 luma bytes, then 2
    // chroma rows of 6: 27 bytes, whatever the source's stride.
    for (std::size_t r = 0; r < rows; ++r, out += row_bytes) {
      std::memcpy(out, src + r * stride, row_bytes);
    }
  };
  copy_plane(0, width, height);
  copy_plane(1, kelo::video::nv12_chroma_row_bytes(width), kelo::video::nv12_chroma_rows(height));
  return bytes;
}

void pull_appsink_frame(FrameReaderInputs inputs, std::stop_token stop_token) {
  platform::name_this_thread("video-gst");
  const auto pool = kelo::video::FramePool::make();
  std::uint64_t index = 0;
  while (!inputs.stop->load() && !stop_token.stop_requested()) {
    std::unique_ptr<GstSample, SampleUnref> sample{
        gst_app_sink_try_pull_sample(inputs.sink.get(), kPullTimeout)};
    if (!sample) {
      // True only once the queued samples have all been pulled, so the last pictures are sent
      // before the thread ends.
      if (gst_app_sink_is_eos(inputs.sink.get())) return;
      if (inputs.bus) {
        if (auto error = pop_bus_error(inputs.bus.get())) {
          store_first_error(*inputs.first_error, *error);
          return;
        }
      }
      continue;
    }
    auto frame = frame_of_sample(sample.get(), *pool, inputs.start_s);
    sample.reset();
    if (!frame) {
      store_first_error(*inputs.first_error, frame.error());
      return;
    }
    // Numbers the pictures sent from 0, without gaps.
    frame->index = index;
    if (!inputs.frames.send(std::move(*frame))) return;
    ++index;
  }
}

}  // namespace vexo::gst
