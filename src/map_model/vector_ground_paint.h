#pragma once
// The ground texture's style: which layers of decoded vector tiles are painted, in which
// colours and widths, and in which order, onto a surface that fills and strokes.

#include <cstdint>
#include <span>

#include "map_model/ground_raster.h"
#include "map_model/vectile.h"

namespace vexo {

// Where decoded tiles land in the texture: a square of tiles at `zoom` whose top-left tile
// is (x0, y0), each `tile_px` pixels wide, the tiles having been decoded `shift` zooms
// lower (a tile then spans 2^shift × 2^shift tiles of the area).
struct GroundPlacement {
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
  std::uint32_t shift = 0;
  double tile_px = 256.0;
  double metres_per_pixel = 1.0;  // ground length of one texture pixel
};

// What the painter draws with. The canvas is the usual target; a benchmark records the
// covered spans through another.
class GroundSurface {
 public:
  virtual ~GroundSurface() = default;
  virtual void fill(std::span<const GroundRing> rings, GroundRgb colour) = 0;
  virtual void stroke(std::span<const GroundPoint> points, float width, GroundRgb colour) = 0;
};

// The base colour every texture pixel starts with (alpha 255, never painted).
inline constexpr GroundRgb kGroundBase = 236u | (233u << 8) | (225u << 16);

// A fresh side × side texture in the base colour.
GroundCanvas make_ground_canvas(std::uint64_t side);

// Paints land cover, land use, water, waterways, road casings, road fills and buildings,
// each pass over the tiles in their order, then the matching layers and their features.
void paint_vector_tiles(GroundSurface& surface, std::span<const VectorTile> tiles,
                        const GroundPlacement& placement);
void paint_vector_tiles(GroundCanvas& canvas, std::span<const VectorTile> tiles,
                        const GroundPlacement& placement);

// A width in metres as texture pixels: 1.2 to 48 (NaN gives 1.2).
float ground_width_px(double metres, double metres_per_pixel);

}  // namespace vexo
