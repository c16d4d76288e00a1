#pragma once
// What the pipeline tests compare: the pictures a pipeline sends until its channel closes,
// ffmpeg's own decode of the same track, and the number burnt into each test clip's picture.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kelo-video/nv12.h"
#include "video_gst/gst_pipeline.h"

namespace vexo::testing {

inline std::filesystem::path clip(const char* name) {
  return std::filesystem::path(VEXO_FIXTURES_DIR) / "video_clips" / name;
}

struct Drained {
  std::vector<kelo::video::Nv12Frame> frames;
  std::string first_error;
};

// Takes frames until the channel closes, or until `most` arrived.
inline Drained drain(GstVideoPipeline& pipeline, std::size_t most = SIZE_MAX) {
  Drained out;
  while (out.frames.size() < most) {
    auto got = pipeline.frames.try_receive();
    if (got.value) {
      out.frames.push_back(std::move(*got.value));
    } else if (got.closed) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  const std::lock_guard lock(pipeline.first_error->mutex);
  out.first_error = pipeline.first_error->text;
  return out;
}

// ffmpeg's NV12 decode of video track `track` as stored (not turned by a display matrix),
// scaled when `filter` adds a scale.
inline std::vector<std::uint8_t> ffmpeg_nv12(const std::filesystem::path& file, int track,
                                             const std::string& filter = "format=nv12") {
  const std::string command = "ffmpeg -v error -noautorotate -i '" + file.string() +
                              "' -map 0:v:" + std::to_string(track) + " -vf " + filter +
                              " -f rawvideo - 2>/dev/null";
  std::vector<std::uint8_t> bytes;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return bytes;
  std::uint8_t buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::pclose(pipe);
  return bytes;
}

inline std::vector<std::uint8_t> concatenated(const std::vector<kelo::video::Nv12Frame>& frames) {
  std::vector<std::uint8_t> bytes;
  for (const auto& frame : frames) {
    bytes.insert(bytes.end(), frame.data.data(), frame.data.data() + frame.data.size());
  }
  return bytes;
}

// The frame number drawn as 16 blocks along the top rows.
inline std::uint32_t burnt_number(const kelo::video::Nv12Frame& frame) {
  std::uint32_t n = 0;
  for (std::uint32_t bit = 0; bit < 16; ++bit) {
    if (frame.data[8 * frame.width + 16 * bit + 8] > 128) n |= 1U << bit;
  }
  return n;
}

inline double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
  double sum = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  if (sum == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(size) / sum);
}

}  // namespace vexo::testing
