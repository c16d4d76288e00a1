#pragma once
// The body of the thread "video-gst": pulls the application sink's samples and sends them as
// packed NV12 pictures until stopped, the end of the stream, an error, or the receiver gone.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <memory>
#include <stop_token>

#include "base/channel.h"
#include "base/result.h"
#include "kelo-video/backends.h"
#include "kelo-video/frame_bytes.h"
#include "kelo-video/nv12.h"
#include "video_gst/gst_shared.h"

namespace vexo::gst {

struct FrameReaderInputs {
  Owned<GstAppSink> sink;
  Owned<GstBus> bus;  // may be absent
  BoundedSender<kelo::video::Nv12Frame> frames;
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<kelo::video::SharedText> first_error;
  double start_s = 0;
};

void pull_appsink_frame(FrameReaderInputs inputs, std::stop_token stop_token);

// Packs a mapped NV12 frame, stride dropped: the chroma plane of an odd size has rows of
// 2*ceil(W/2) bytes and ceil(H/2) rows. Error text when a plane is missing.
Result<kelo::video::FrameBytes> pack_nv12(const GstVideoFrame& frame, kelo::video::FramePool& pool);

// The time of a sample: the segment's stream time of the buffer's presentation time, or
// `start_s` when the sample has no time segment, or the buffer no presentation time.
double sample_time(GstSample* sample, GstBuffer* buffer, double start_s);

}  // namespace vexo::gst
