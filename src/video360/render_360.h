#pragma once
// Rendering a perspective view of a 360 video on the processor, from a cube frame over two
// tracks or from the light proxy's dual fisheye, in bands of 4 rows on the worker pool.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "video360/rgba_image.h"
#include "video360/samplers.h"
#include "video360/view_cache.h"
#include "video360/view_math.h"

namespace vexo {

struct ViewAngles {
  float yaw = 0, pitch = 0, fov = 100;  // degrees
};

// A dual-fisheye view of frames[0]; nothing when it has no pixels.
std::optional<RgbaImage> render_360_views(ViewCache& cache, const Frames& frames,
                                          std::uint32_t wanted_width,
                                          std::uint32_t wanted_height, ViewAngles angles,
                                          const std::optional<Quat>& orientation);

// A view of a cube frame.
std::optional<RgbaImage> render_360_views_eac(ViewCache& cache,
                                              const kelo::proj::EacLayout& layout,
                                              const Frames& frames, ViewAngles angles,
                                              std::uint32_t wanted_width,
                                              std::uint32_t wanted_height,
                                              const std::optional<StitchInput>& stitch,
                                              const std::optional<Quat>& orientation);

// Which of the two tracks a view needs (both when it finds neither).
std::array<bool, 2> tracks_for_view(const kelo::proj::EacLayout& layout, ViewAngles angles,
                                    std::uint32_t wanted_width, std::uint32_t wanted_height,
                                    const std::optional<Quat>& orientation);

// A picture cut into work items of 4 rows.
struct RowBand {
  std::uint32_t first_row = 0;
  std::uint32_t rows = 0;
};
std::vector<RowBand> row_band_items(std::uint32_t width, std::uint32_t height);

// The row renderers the workers run, each into its own rows of `out` (RGBA of the table's
// or the rays' size).
void render_table_rows(const RayTable& table, const kelo::proj::EacLayout* layout,
                       const Frames& frames, const std::optional<StitchInput>& stitch,
                       RowBand band, std::span<std::uint8_t> out);
void render_eac_rows(const kelo::proj::EacLayout& layout, const Frames& frames,
                     const CameraRays& rays, std::uint32_t width,
                     const std::optional<StitchInput>& stitch, RowBand band,
                     std::span<std::uint8_t> out);

}  // namespace vexo
