/*
 * Works out where in the decoded frames each output pixel's ray lands. For the cube layout,
 * eac_cell settles a ray as a sample position, as black or as a marker that defers it to
 * rendering, and build_eac_rows stores the result. For the dual fisheye, build_lrv_rows stores
 * positions, while render_lrv_rows computes the same ones into a small local buffer and samples
 * them at once. Rows are indexed from the top of the picture, so the output spans must cover all
 * of it, and disjoint bands can run in parallel.
 */
#include "video360/ray_table_build.h"

#include <cmath>

#include "video360/table_sampling.h"
#include "video360/view_rays.h"

namespace vexo {
namespace {

// Warped distance from a face edge inside which the edge-aware sampler does more than one
// bilinear read.
constexpr float kTableEdgeBand = 0.03f;

// Whether a hit at `from_left` pixels from its face's left edge lies where the seam-aware
// sampler may blend or shift: from 0.15 side before the seam to 18.75 degrees after it, a
// pixel of slack each way.
bool in_seam_band(float from_left, float position, float side) {
  // With side 1000 and the seam at 500, the band runs from 349 to about 709.3.
  const float lo = position - 0.15f * side - 1;
  const float hi = position + side * 18.75f / 90 + 1;
  return from_left >= lo && from_left < hi;
}

// std::fmax of two magnitudes (NaN loses), inline: the library call costs more than the test.
float larger_magnitude(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return a < b ? b : a;
}

}  // namespace

RayCell eac_cell(const kelo::proj::EacLayout& layout, const SeamOffsets* seams, const Vec3& ray,
                 std::uint8_t& hint) {
  const auto hit = kelo::proj::direction_to_face_hinted(layout, ray, hint);
  if (!hit) return {0, 0, kCellBlack};
  const float e = 1 - larger_magnitude(std::fabs(hit->u), std::fabs(hit->v));
  // u and v reach magnitude 1 at the face's edges, so |u| = 0.98 leaves 0.02 and defers the cell.
  // The negated test also defers it when both are NaN.
  bool at_render = !(e >= kTableEdgeBand);
  if (!at_render && seams && hit->face->id < seams->size()) {
    const SeamOffset& seam = (*seams)[hit->face->id];
    at_render = seam.present != 0 && in_seam_band(hit->x - static_cast<float>(hit->x0),
                                                  seam.position, static_cast<float>(layout.side));
  }
  const std::uint64_t track = hit->face->track;
  // The cell's track byte doubles as the marker, so a track number from kCellBlack upwards can't
  // be stored and is deferred instead.
  if (at_render || track >= kCellBlack) return {0, 0, kCellAtRender};
  return {hit->x, hit->y, static_cast<std::uint8_t>(track)};
}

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
  const SeamOffsets* seam_offsets = seams ? &*seams : nullptr;
  for (std::uint32_t r = band.first_row; r < band.first_row + band.rows; ++r) {
    RayCell* row = cells.data() + static_cast<std::size_t>(r) * width;
    // Starting each row without a face keeps a row's lookups independent of which band or thread
    // handled the one before.
    std::uint8_t hint = kelo::proj::kNoFace;
    for (std::uint32_t c = 0; c < width; ++c)
      row[c] = eac_cell(layout, seam_offsets,
                        pixel_ray(rays, static_cast<float>(c), static_cast<float>(r)), hint);
  }
}

void render_lrv_rows(const Frames& frames, const CameraRays& rays, std::uint32_t width,
                     RowBand band, std::span<std::uint8_t> out) {
  // Needs at least one frame; render_360_views returns early when there is none.
  const float fw = static_cast<float>(frames.front().width);
  const float fh = static_cast<float>(frames.front().height);
  const TrackReader readers[2] = {{frames, 0}, {frames, 1}};
  TapRun run;
  RayCell cells[kRunCells];
  for (std::uint32_t r = band.first_row; r < band.first_row + band.rows; ++r) {
    std::uint8_t* px = out.data() + static_cast<std::size_t>(r) * width * 4;
    for (std::uint32_t first = 0; first < width; first += kRunCells) {
      // The last run of a row may be shorter: runs of 64 would split a width of 150 into 64, 64
      // and 22.
      const int n = static_cast<int>(std::min<std::uint32_t>(kRunCells, width - first));
      for (int k = 0; k < n; ++k) {
        const auto [x, y] = lrv_pixel(
            pixel_ray(rays, static_cast<float>(first + k), static_cast<float>(r)), fw, fh);
        cells[k] = {x, y, 0};
      }
      // The callback's k counts within the current run, matching cells, which the next run
      // overwrites.
      render_cell_run(readers, cells, n, px + 4 * std::size_t{first}, run,
                      [&](int k, std::uint8_t* p) {
                        put_rgb(p, sample_track_rgb_fast(frames, 0, cells[k].x, cells[k].y));
                      });
    }
  }
}

}  // namespace vexo
