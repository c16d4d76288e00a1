/*
 * Splits the direction through a pixel into a horizontal and a vertical half: column_ray finds the
 * face and the tangent across it, row_tangent the tangent down it, and texel_ray joins them. A
 * ColumnRay points into layout.faces, so the layout must outlive it.
 */
#include "stitch/column_rays.h"

#include <cmath>

namespace vexo {
namespace {

// The same single-precision steps, in the same order, as texel_direction takes, so that the
// results agree to the bit.
constexpr float kQuarterPi = 0.78539816f;

}  // namespace

std::optional<ColumnRay> column_ray(const kelo::proj::EacLayout& layout, std::uint64_t track,
                                    float x) {
  const auto side = static_cast<float>(layout.side);
  for (const kelo::proj::EacFace& face : layout.faces) {
    if (face.track != track) continue;
    const auto x0 = static_cast<float>(kelo::proj::face_left(layout, face));
    // The span is half-open, so a column on a shared border belongs to the right-hand face; a NaN
    // x matches none.
    if (!(x >= x0 && x < x0 + side)) continue;
    // With side 100, a column 75 pixels in gives u = 0.5 and a tangent of about 0.414.
    const float u = (x - x0) / side * 2 - 1;
    return ColumnRay{&face, std::tan(u * kQuarterPi)};
  }
  return std::nullopt;
}

std::optional<float> row_tangent(const kelo::proj::EacLayout& layout, float y) {
  const auto side = static_cast<float>(layout.side);
  const auto top = static_cast<float>(kelo::proj::face_top(layout));
  if (!(y >= top && y < top + side)) return std::nullopt;
  const float v = (y - top) / side * 2 - 1;
  return std::tan(v * kQuarterPi);
}

kelo::proj::Vec3 texel_ray(const ColumnRay& column, float row) {
  const kelo::proj::EacFace& face = *column.face;
  kelo::proj::Vec3 d;
  for (int k = 0; k < 3; ++k)
    d[k] = face.forward[k] + face.right[k] * column.tangent + face.down[k] * row;
  const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (len2 > 0) {
    const float inv = 1.0f / std::sqrt(len2);
    d = {d[0] * inv, d[1] * inv, d[2] * inv};
  }
  return d;
}

}  // namespace vexo
