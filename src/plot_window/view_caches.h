#pragma once
// Caches that the views of the other plot kinds keep in their window. They are runtime state,
// absent or empty in a new window and never saved.

#include <cstdint>
#include <vector>

namespace vexo {

// The G-G diagram's resampled points and what they were computed for.
struct GgPointCache {
  struct Point {
    float x = 0.0f;
    float y = 0.0f;
  };
  std::vector<Point> points;
  std::uint64_t x_channel = 0;
  std::uint64_t y_channel = 0;
  double start = 0.0;  // compared bit for bit
  double end = 0.0;
  std::uint64_t change_stamp = 0;
};

// The per-window state and caches of the table, histogram, spectrum, spectrogram, 3D and
// report views live here, each added by the view that owns it.
struct ViewCaches {};

}  // namespace vexo
