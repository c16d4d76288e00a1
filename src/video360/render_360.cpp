#include "video360/render_360.h"

#include <algorithm>
#include <cmath>

#include "base/parallel_for.h"
#include "base/platform.h"
#include "video360/ray_table_build.h"
#include "video360/view_rays.h"

namespace vexo {
namespace {

constexpr std::uint32_t kBandRows = 4;
constexpr std::size_t kMaxWorkers = 8;

// Runs band_task(band) over the picture's bands on up to min(cores, 8) threads and returns
// when every band is done.
template <class Task>
void for_each_band(std::uint32_t width, std::uint32_t height, const Task& band_task) {
  const std::vector<RowBand> bands = row_band_items(width, height);
  const std::size_t threads = std::min(platform::core_count(), kMaxWorkers);
  const auto all_inline = [&] {
    for (const RowBand& band : bands) band_task(band);
  };
  if (threads <= 1) {
    all_inline();
    return;
  }
  // The bands cannot throw; should the pool fail anyway, redoing them keeps the picture whole.
  if (!parallel_for(
          bands.size(), [&](std::size_t i) { band_task(bands[i]); }, threads))
    all_inline();
}

RgbaImage blank_picture(ViewOutputSize size) {
  RgbaImage image;
  image.width = size.width;
  image.height = size.height;
  image.pixels.assign(static_cast<std::size_t>(size.width) * size.height * 4, 255);
  return image;
}

// The cache policy. A hit moves its table to the front; a key seen for the first time is
// only remembered; a key seen before gets a table (built by the caller into the cells).
struct CacheStep {
  RayTable* table = nullptr;  // render with it
  bool build = false;         // the table is new: fill its cells first
};

CacheStep cache_step(ViewCache& cache, const ViewKey& key, ViewOutputSize size,
                     const CameraRays& rays) {
  auto& tables = cache.tables;
  const auto hit =
      std::find_if(tables.begin(), tables.end(), [&](const RayTable& t) { return t.key == key; });
  if (hit != tables.end()) {
    std::rotate(tables.begin(), hit, hit + 1);
    return {&tables.front(), false};
  }
  auto& seen = cache.seen;
  const auto known = std::find(seen.begin(), seen.end(), key);
  if (known == seen.end()) {
    seen.insert(seen.begin(), key);
    if (seen.size() > kSeenKeys) seen.resize(kSeenKeys);
    return {};
  }
  seen.erase(known);
  // The table about to be dropped lends its cells, saving a fresh multi-megabyte buffer.
  std::vector<RayCell> cells;
  if (tables.size() >= kKeptTables) {
    cells = std::move(tables.back().cells);
    tables.resize(kKeptTables - 1);
  }
  cells.resize(static_cast<std::size_t>(size.width) * size.height);
  tables.insert(tables.begin(), RayTable{std::move(cells), key, size.width, size.height, rays});
  return {&tables.front(), true};
}

bool has_pixels(const kelo::video::Nv12Frame& frame) {
  return frame.width != 0 && frame.height != 0 &&
         frame.data.size() >= kelo::video::nv12_frame_bytes(frame.width, frame.height);
}

}  // namespace

std::vector<RowBand> row_band_items(std::uint32_t width, std::uint32_t height) {
  std::vector<RowBand> bands;
  if (width == 0) return bands;
  bands.reserve((height + kBandRows - 1) / kBandRows);
  for (std::uint32_t row = 0; row < height; row += kBandRows)
    bands.push_back({row, std::min(kBandRows, height - row)});
  return bands;
}

std::optional<RgbaImage> render_360_views(ViewCache& cache, const Frames& frames,
                                          std::uint32_t wanted_width, std::uint32_t wanted_height,
                                          ViewAngles angles,
                                          const std::optional<Quat>& orientation) {
  // A frame whose bytes fall short of its size has no pixels either: the fast sampler would
  // read past them.
  if (frames.empty() || !has_pixels(frames.front())) return std::nullopt;
  const kelo::video::Nv12Frame& frame = frames.front();
  const ViewOutputSize size = view_output_size(wanted_width, wanted_height);
  const CameraRays rays = camera_rays(view_rotation(angles.yaw, angles.pitch, orientation),
                                      angles.fov, size.width, size.height);
  const ViewKey key{orientation, std::nullopt, {frame.width, frame.height, 0, 0, 0},
                    angles.yaw,  angles.pitch, angles.fov,
                    size.width,  size.height};
  const CacheStep step = cache_step(cache, key, size, rays);
  RgbaImage image = blank_picture(size);
  const std::span<std::uint8_t> out(image.pixels);
  const float fw = static_cast<float>(frame.width);
  const float fh = static_cast<float>(frame.height);
  for_each_band(size.width, size.height, [&](RowBand band) {
    if (!step.table) {
      render_lrv_rows(frames, rays, size.width, band, out);
      return;
    }
    if (step.build) build_lrv_rows(rays, size.width, fw, fh, band, step.table->cells);
    render_table_rows(*step.table, nullptr, frames, std::nullopt, band, out);
  });
  return image;
}

std::optional<RgbaImage> render_360_views_eac(ViewCache& cache, const kelo::proj::EacLayout& layout,
                                              const Frames& frames, ViewAngles angles,
                                              std::uint32_t wanted_width,
                                              std::uint32_t wanted_height,
                                              const std::optional<StitchInput>& stitch,
                                              const std::optional<Quat>& orientation) {
  const ViewOutputSize size = view_output_size(wanted_width, wanted_height);
  const CameraRays rays = camera_rays(view_rotation(angles.yaw, angles.pitch, orientation),
                                      angles.fov, size.width, size.height);
  std::optional<SeamOffsets> seams;
  if (stitch) seams = stitch->offsets;
  const ViewKey key{
      orientation,
      seams,
      {layout.frame_width, layout.frame_height, layout.side, layout.step, layout.start},
      angles.yaw,
      angles.pitch,
      angles.fov,
      size.width,
      size.height};
  const CacheStep step = cache_step(cache, key, size, rays);
  RgbaImage image = blank_picture(size);
  const std::span<std::uint8_t> out(image.pixels);
  // Each band fills its own cells before reading them, so building and rendering share one
  // pass over the workers.
  for_each_band(size.width, size.height, [&](RowBand band) {
    if (!step.table) {
      render_eac_rows(layout, frames, rays, size.width, stitch, band, out);
      return;
    }
    if (step.build) build_eac_rows(layout, seams, rays, size.width, band, step.table->cells);
    render_table_rows(*step.table, &layout, frames, stitch, band, out);
  });
  return image;
}

std::array<bool, 2> tracks_for_view(const kelo::proj::EacLayout& layout, ViewAngles angles,
                                    std::uint32_t wanted_width, std::uint32_t wanted_height,
                                    const std::optional<Quat>& orientation) {
  const ViewOutputSize size = view_output_size(wanted_width, wanted_height);
  // A margin, so that a turn between two updates still finds its track decoded.
  const float fov = std::clamp(angles.fov + 10, 1.0f, 179.0f);
  const CameraRays rays = camera_rays(view_rotation(angles.yaw, angles.pitch, orientation), fov,
                                      size.width, size.height);
  std::array<bool, 2> needed{false, false};
  for (int j = 0; j <= 12; ++j) {
    for (int i = 0; i <= 12; ++i) {
      const float c = static_cast<float>(i) * static_cast<float>(size.width - 1) / 12;
      const float r = static_cast<float>(j) * static_cast<float>(size.height - 1) / 12;
      std::uint8_t hint = kelo::proj::kNoFace;
      const auto hit = kelo::proj::direction_to_face_hinted(layout, pixel_ray(rays, c, r), hint);
      if (hit && hit->face->track < 2) needed[hit->face->track] = true;
    }
  }
  if (!needed[0] && !needed[1]) return {true, true};
  return needed;
}

}  // namespace vexo
