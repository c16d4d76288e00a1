#pragma once
// The directions seen through the texels of one column of a track's band, as
// kelo::proj::texel_direction gives them, split so that the seam search pays for the column's
// tangent once per column and for each row's once per face: the tangent along the face's x
// depends on the column alone, the one along its y on the row alone.

#include <cstdint>
#include <optional>

#include "kelo-proj/eac.h"

namespace vexo {

// The face a column lies on (the first of the track's faces whose span holds it) and the
// tangent of its warped x.
struct ColumnRay {
  const kelo::proj::EacFace* face = nullptr;
  float tangent = 0;
};
std::optional<ColumnRay> column_ray(const kelo::proj::EacLayout& layout, std::uint64_t track,
                                    float x);

// The tangent of a row's warped y; nothing above or below the faces.
std::optional<float> row_tangent(const kelo::proj::EacLayout& layout, float y);

// The unit direction through the column and the row: texel_direction(track, x, y) exactly.
kelo::proj::Vec3 texel_ray(const ColumnRay& column, float row);

}  // namespace vexo
