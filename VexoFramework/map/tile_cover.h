#pragma once
// Which tiles cover the map's rectangle and where they go on screen, and which part of a
// coarser tile stands in for a finer one.

#include <imgui.h>

#include <vector>

#include "VexoFramework/map/slippy_map.h"
#include "VexoFramework/web_mercator.h"

namespace vexo::fw {

struct TilePlacement {
  TileIndex index;  // the column wrapped into the grid
  ImVec2 min;       // screen rectangle
  ImVec2 max;
  double order = 0.0;  // squared distance to the view centre, in tiles
};

// The tile level drawn at a fractional zoom: the nearest integer, within 0..max_zoom, so
// tiles are drawn between 0.71 and 1.41 times their size.
int tile_level(double zoom, int max_zoom);

// The tiles of `level` seen in the projection's rectangle, nearest the centre first; rows
// end at the poles' edges, columns repeat round the world. Replaces the contents of `out`.
void cover_tiles(const MapProjection& view, int level, std::vector<TilePlacement>& out);

// The tile `levels_up` coarser that holds `tile`, and the texture coordinates of `tile`
// within it.
struct TileStandIn {
  TileIndex index;
  ImVec2 uv0;
  ImVec2 uv1;
};
TileStandIn ancestor_of(const TileIndex& tile, int levels_up);

}  // namespace vexo::fw
