#pragma once
// Pieces the table builder and the row renderers share, so that a table cell and a direct
// render see the same ray for a pixel, bit for bit.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "video360/samplers.h"
#include "video360/view_math.h"

namespace vexo {

inline Vec3 pixel_ray(const CameraRays& rays, float c, float r) {
  return {rays.origin[0] + c * rays.dx[0] + r * rays.dy[0],
          rays.origin[1] + c * rays.dx[1] + r * rays.dy[1],
          rays.origin[2] + c * rays.dx[2] + r * rays.dy[2]};
}

// The samplers that want a unit direction get the ray normalised here.
inline Vec3 unit(Vec3 v) {
  const float len2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (!(len2 > 0)) return v;
  const float inv = 1.0f / std::sqrt(len2);
  return {v[0] * inv, v[1] * inv, v[2] * inv};
}

// A colour component as a byte, rounded to nearest; NaN becomes 0.
inline std::uint8_t colour_byte(float c) {
  const float v = (c > 0 ? (c < 1 ? c : 1.0f) : 0.0f) * 255.0f + 0.5f;
  return static_cast<std::uint8_t>(std::min(v, 255.0f));
}

inline void put_rgb(std::uint8_t* px, const Rgb& rgb) {
  px[0] = colour_byte(rgb[0]);
  px[1] = colour_byte(rgb[1]);
  px[2] = colour_byte(rgb[2]);
  px[3] = 255;
}

}  // namespace vexo
