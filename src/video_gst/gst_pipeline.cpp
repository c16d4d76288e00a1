#include "video_gst/gst_pipeline.h"

namespace vexo {

std::optional<std::string> ensure_gstreamer_init() { return std::string("GStreamer"); }

Result<GstVideoPipeline> build_gstreamer_pipeline(const std::filesystem::path& path,
                                                  std::uint64_t video_index,
                                                  std::uint8_t backend,
                                                  std::optional<OutputSize> output_size,
                                                  double start_s, std::uint64_t capacity) {
  return Err("GStreamer");
}

}  // namespace vexo
