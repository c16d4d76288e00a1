#pragma once
// The decoded sound of one video: mono signed 16-bit samples at a fixed rate, sample i
// standing for the time t0 + i / rate on the file's own time line.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vexo {

inline constexpr std::uint32_t kPcmRate = 22050;

struct AudioPcm {
  std::filesystem::path path;  // the video it was decoded from
  std::vector<std::int16_t> samples;
  double t0 = 0.0;  // s: the first buffer's presentation time, 0 without one
  std::uint32_t rate = kPcmRate;
};

// The n samples centred on t (seconds), each scaled by 2^-15; nothing when the window is
// not wholly inside the track.
std::optional<std::vector<double>> pcm_window(const AudioPcm& pcm, double t, std::size_t n);

}  // namespace vexo
