/*
 * Fills bands of picture rows with RGBA bytes, either from a prepared ray table or by finding each
 * pixel's place on the cube from its ray. Both ways hand runs of up to 64 cells to
 * render_cell_run, which batches the plain bilinear reads and passes the other pixels back to a
 * callback. With seam data and no table, each pixel goes through the seam sampler alone. The
 * frames are only read and the scratch run is local to the call, so calls on separate bands can
 * share one output.
 */
#include <algorithm>
#include <cstddef>

#include "video360/ray_table_build.h"
#include "video360/render_360.h"
#include "video360/table_sampling.h"
#include "video360/view_rays.h"

namespace vexo {
namespace {

constexpr std::uint8_t kBlackPixel[4] = {0, 0, 0, 255};

}  // namespace

void render_table_rows(const RayTable& table, const kelo::proj::EacLayout* layout,
                       const Frames& frames, const std::optional<StitchInput>& stitch, RowBand band,
                       std::span<std::uint8_t> out) {
  const std::uint32_t width = table.width;
  const TrackReader readers[2] = {{frames, 0}, {frames, 1}};
  TapRun run;
  // Rows count from the top of the picture, not of the band, and out holds the whole picture: at
  // width 100, row 4 starts at byte 1600.
  for (std::uint32_t r = band.first_row; r < band.first_row + band.rows; ++r) {
    const RayCell* cells = table.cells.data() + static_cast<std::size_t>(r) * width;
    std::uint8_t* px = out.data() + static_cast<std::size_t>(r) * width * 4;
    // Only the cells left to render time look faces up, so only they carry the hint.
    std::uint8_t hint = kelo::proj::kNoFace;
    for (std::uint32_t first = 0; first < width; first += kRunCells) {
      // The last run of a row may be short: a width of 100 gives runs of 64 and 36.
      const int n = static_cast<int>(std::min<std::uint32_t>(kRunCells, width - first));
      render_cell_run(
          readers, cells + first, n, px + 4 * std::size_t{first}, run, [&](int k, std::uint8_t* p) {
            const RayCell& cell = cells[first + k];
            // A track code arrives here when its taps leave the frame or the track is above 1;
            // this sampler clamps the taps and falls back to frames[0].
            if (cell.code < kCellBlack) {
              put_rgb(p, sample_track_rgb_fast(frames, cell.code, cell.x, cell.y));
            } else if (cell.code == kCellAtRender && layout) {
              const Vec3 ray =
                  pixel_ray(table.rays, static_cast<float>(first + k), static_cast<float>(r));
              // The seam sampler needs a unit direction, while the edge-aware one takes the ray at
              // its own length.
              put_rgb(p, stitch ? sample_eac_direction(*layout, frames, unit(ray), *stitch)
                                : sample_eac_edge_aware(*layout, frames, ray, hint));
            } else {
              // A cell left to render time also ends up here when there is no layout to look it up
              // in.
              std::copy_n(kBlackPixel, 4, p);
            }
          });
    }
  }
}

void render_eac_rows(const kelo::proj::EacLayout& layout, const Frames& frames,
                     const CameraRays& rays, std::uint32_t width,
                     const std::optional<StitchInput>& stitch, RowBand band,
                     std::span<std::uint8_t> out) {
  if (stitch) {
    for (std::uint32_t r = band.first_row; r < band.first_row + band.rows; ++r) {
      std::uint8_t* px = out.data() + static_cast<std::size_t>(r) * width * 4;
      for (std::uint32_t c = 0; c < width; ++c, px += 4) {
        const Vec3 ray = pixel_ray(rays, static_cast<float>(c), static_cast<float>(r));
        put_rgb(px, sample_eac_direction(layout, frames, unit(ray), *stitch));
      }
    }
    return;
  }
  // Without seams a pixel is what the edge-aware sampler gives; its common case, one read
  // well inside a face, goes through the batched read as a table cell would.
  const TrackReader readers[2] = {{frames, 0}, {frames, 1}};
  TapRun run;
  RayCell cells[kRunCells];
  std::uint8_t hints[kRunCells];  // the hint each pixel's lookup started from
  for (std::uint32_t r = band.first_row; r < band.first_row + band.rows; ++r) {
    std::uint8_t* px = out.data() + static_cast<std::size_t>(r) * width * 4;
    std::uint8_t hint = kelo::proj::kNoFace;
    for (std::uint32_t first = 0; first < width; first += kRunCells) {
      const int n = static_cast<int>(std::min<std::uint32_t>(kRunCells, width - first));
      const auto ray_at = [&](int k) {
        return pixel_ray(rays, static_cast<float>(first + k), static_cast<float>(r));
      };
      for (int k = 0; k < n; ++k) {
        // Saved before the lookup, because the callback runs only after the whole run has been
        // looked up, when hint has already passed this column.
        hints[k] = hint;
        cells[k] = eac_cell(layout, nullptr, ray_at(k), hint);
      }
      render_cell_run(readers, cells, n, px + 4 * std::size_t{first}, run,
                      [&](int k, std::uint8_t* p) {
                        const RayCell& cell = cells[k];
                        if (cell.code < kCellBlack) {
                          put_rgb(p, sample_track_rgb_fast(frames, cell.code, cell.x, cell.y));
                        } else if (cell.code == kCellAtRender) {
                          // The sampler repeats this pixel's lookup from the same hint.
                          std::uint8_t from = hints[k];
                          put_rgb(p, sample_eac_edge_aware(layout, frames, ray_at(k), from));
                        } else {
                          std::copy_n(kBlackPixel, 4, p);
                        }
                      });
    }
  }
}

}  // namespace vexo
