#include "VexoFramework/web_mercator.h"

#include <cmath>

namespace vexo::fw {

MercatorPoint mercator_of(const std::array<double, 2>& lon_lat) { return {}; }

std::array<double, 2> lon_lat_of(MercatorPoint p) { return {0.0, 0.0}; }

TileIndex tile_of(const std::array<double, 2>& lon_lat, int zoom) { return {}; }

double world_pixels(double zoom) { return kMapTileSize * std::exp2(zoom); }

}  // namespace vexo::fw
