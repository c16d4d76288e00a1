#pragma once
// The G-G diagram's model: its cloud of points, the scale and rings, the tail before the
// cursor. The view draws what these give.

#include <cstdint>
#include <vector>

namespace vexo {

// The resampled points of the cloud and what they were computed for. The data versions of
// both curves are part of the key, so a filter or calibration change rebuilds the cloud.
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
  std::uint64_t x_version = 0;
  std::uint64_t y_version = 0;
};

}  // namespace vexo
