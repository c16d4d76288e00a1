#pragma once
// Filling the cells of a ray table, one band of rows at a time, and rendering a light proxy's
// rows straight from its rays (what a throw-away table would give, without the table).

#include <optional>
#include <span>

#include "video360/render_360.h"

namespace vexo {

// Dual fisheye: every cell is the ray's pixel on track 0.
void build_lrv_rows(const CameraRays& rays, std::uint32_t width, float frame_width,
                    float frame_height, RowBand band, std::span<RayCell> cells);

// Cube: cells within reach of a face edge, or in the band a measured seam may blend, are
// left to render time; rays reaching no face are black.
void build_eac_rows(const kelo::proj::EacLayout& layout, const std::optional<SeamOffsets>& seams,
                    const CameraRays& rays, std::uint32_t width, RowBand band,
                    std::span<RayCell> cells);

// A cube cell for one ray, as build_eac_rows stores it (`seams` may be null); `hint` is
// carried along the row as direction_to_face_hinted wants it.
RayCell eac_cell(const kelo::proj::EacLayout& layout, const SeamOffsets* seams, const Vec3& ray,
                 std::uint8_t& hint);

void render_lrv_rows(const Frames& frames, const CameraRays& rays, std::uint32_t width,
                     RowBand band, std::span<std::uint8_t> out);

}  // namespace vexo
