#pragma once
// The XYZ plot's model: the normalised points of its box, the projection, the texts.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace vexo {

struct XyzPoint {
  float x = 0.0f;  // each within −0.5 … +0.5
  float y = 0.0f;
  float z = 0.0f;
};

// What the points were built from; equal keys build equal points. The curves' data versions
// are part of it, so a filter or calibration change rebuilds them.
struct XyzKey {
  std::size_t x_channel = 0;
  std::size_t y_channel = 0;
  std::optional<std::size_t> z_channel;
  std::size_t x_length = 0;
  double period_start = -std::numeric_limits<double>::infinity();
  double period_end = std::numeric_limits<double>::infinity();
  std::uint64_t x_version = 0;
  std::uint64_t y_version = 0;
  std::uint64_t z_version = 0;
  bool operator==(const XyzKey&) const = default;
};

struct XyzCache {
  std::vector<XyzPoint> points;
  std::vector<double> times;  // s, of the X sample each point was made from
  XyzKey key;
  std::pair<double, double> x_range{0.0, 1.0};
  std::pair<double, double> y_range{0.0, 1.0};
  std::pair<double, double> z_range{-0.5, 0.5};
  bool has_z = false;
};

}  // namespace vexo
