#include "video360/ray_table_build.h"

#include <cmath>

#include "video360/view_rays.h"

namespace vexo {
namespace {

// Warped distance from a face edge inside which the edge-aware sampler does more than one
// bilinear read.
constexpr float kEdgeBand = 0.03f;

// Whether a hit at `from_left` pixels from its face's left edge lies where the seam-aware
// sampler may blend or shift: from 0.15 side before the seam to 18.75 degrees after it, a
// pixel of slack each way.
bool in_seam_band(float from_left, float position, float side) {
  const float lo = position - 0.15f * side - 1;
  const float hi = position + side * 18.75f / 90 + 1;
  return from_left >= lo && from_left < hi;
}

}  // namespace

void build_lrv_rows(const CameraRays& rays, std::uint32_t width, float frame_width,
                    float frame_height, RowBand band, std::span<RayCell> cells) {
  for (std::uint32_t r = band.first_row; r < band.first_row + band.rows; ++r) {
    RayCell* row = cells.data() + static_cast<std::size_t>(r) * width;
    for (std::uint32_t c = 0; c < width; ++c) {
      const auto [x, y] = lrv_pixel(pixel_ray(rays, static_cast<float>(c), static_cast<float>(r)),
                                    frame_width, frame_height);
      row[c] = {x, y, 0};
    }
  }
}

void build_eac_rows(const kelo::proj::EacLayout& layout, const std::optional<SeamOffsets>& seams,
                    const CameraRays& rays, std::uint32_t width, RowBand band,
                    std::span<RayCell> cells) {
  const float side = static_cast<float>(layout.side);
  for (std::uint32_t r = band.first_row; r < band.first_row + band.rows; ++r) {
    RayCell* row = cells.data() + static_cast<std::size_t>(r) * width;
    std::uint8_t hint = kelo::proj::kNoFace;
    for (std::uint32_t c = 0; c < width; ++c) {
      const Vec3 ray = pixel_ray(rays, static_cast<float>(c), static_cast<float>(r));
      const auto hit = kelo::proj::direction_to_face_hinted(layout, ray, hint);
      if (!hit) {
        row[c] = {0, 0, kCellBlack};
        continue;
      }
      const float e = 1 - std::fmax(std::fabs(hit->u), std::fabs(hit->v));
      bool at_render = !(e >= kEdgeBand);
      if (!at_render && seams && hit->face->id < seams->size()) {
        const SeamOffset& seam = (*seams)[hit->face->id];
        at_render = seam.present != 0 &&
                    in_seam_band(hit->x - static_cast<float>(hit->x0), seam.position, side);
      }
      const std::uint64_t track = hit->face->track;
      if (at_render || track >= kCellBlack) {
        row[c] = {0, 0, kCellAtRender};
      } else {
        row[c] = {hit->x, hit->y, static_cast<std::uint8_t>(track)};
      }
    }
  }
}

void render_lrv_rows(const Frames& frames, const CameraRays& rays, std::uint32_t width,
                     RowBand band, std::span<std::uint8_t> out) {
  const float fw = static_cast<float>(frames.front().width);
  const float fh = static_cast<float>(frames.front().height);
  for (std::uint32_t r = band.first_row; r < band.first_row + band.rows; ++r) {
    std::uint8_t* px = out.data() + static_cast<std::size_t>(r) * width * 4;
    for (std::uint32_t c = 0; c < width; ++c, px += 4) {
      const auto [x, y] =
          lrv_pixel(pixel_ray(rays, static_cast<float>(c), static_cast<float>(r)), fw, fh);
      put_rgb(px, sample_track_rgb_fast(frames, 0, x, y));
    }
  }
}

}  // namespace vexo
