#pragma once
// What the slippy maps of one UI context share between frames: the tile textures and the
// scratch lists of a frame, kept so that a warm frame allocates nothing.

#include <memory>
#include <optional>
#include <vector>

#include "VexoFramework/map/map_textures.h"
#include "VexoFramework/map/tile_cover.h"

namespace vexo::fw {

class FrameworkContext;

struct MapStore {
  std::optional<MapTextureCache> textures;  // made once the context has a texture backend
  std::vector<TilePlacement> cover;
};

// The store of a context, made on first use.
MapStore& map_store(FrameworkContext& ctx);

}  // namespace vexo::fw
