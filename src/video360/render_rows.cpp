#include <cstddef>

#include "video360/render_360.h"
#include "video360/view_rays.h"

namespace vexo {

void render_table_rows(const RayTable& table, const kelo::proj::EacLayout* layout,
                       const Frames& frames, const std::optional<StitchInput>& stitch, RowBand band,
                       std::span<std::uint8_t> out) {
  const std::uint32_t width = table.width;
  for (std::uint32_t r = band.first_row; r < band.first_row + band.rows; ++r) {
    const RayCell* cells = table.cells.data() + static_cast<std::size_t>(r) * width;
    std::uint8_t* px = out.data() + static_cast<std::size_t>(r) * width * 4;
    std::uint8_t hint = kelo::proj::kNoFace;
    for (std::uint32_t c = 0; c < width; ++c, px += 4) {
      const RayCell& cell = cells[c];
      if (cell.code < kCellBlack) {
        put_rgb(px, sample_track_rgb_fast(frames, cell.code, cell.x, cell.y));
      } else if (cell.code == kCellAtRender && layout) {
        const Vec3 ray = pixel_ray(table.rays, static_cast<float>(c), static_cast<float>(r));
        put_rgb(px, stitch ? sample_eac_direction(*layout, frames, unit(ray), *stitch)
                           : sample_eac_edge_aware(*layout, frames, ray, hint));
      } else {
        put_rgb(px, Rgb{0, 0, 0});
      }
    }
  }
}

void render_eac_rows(const kelo::proj::EacLayout& layout, const Frames& frames,
                     const CameraRays& rays, std::uint32_t width,
                     const std::optional<StitchInput>& stitch, RowBand band,
                     std::span<std::uint8_t> out) {
  for (std::uint32_t r = band.first_row; r < band.first_row + band.rows; ++r) {
    std::uint8_t* px = out.data() + static_cast<std::size_t>(r) * width * 4;
    std::uint8_t hint = kelo::proj::kNoFace;
    for (std::uint32_t c = 0; c < width; ++c, px += 4) {
      const Vec3 ray = pixel_ray(rays, static_cast<float>(c), static_cast<float>(r));
      put_rgb(px, stitch ? sample_eac_direction(layout, frames, unit(ray), *stitch)
                         : sample_eac_edge_aware(layout, frames, ray, hint));
    }
  }
}

}  // namespace vexo
