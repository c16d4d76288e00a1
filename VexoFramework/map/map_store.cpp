/*
 * Hands out a context's map store, trying again on each call to add the texture cache until a
 * backend exists.
 */
#include "VexoFramework/map/map_store.h"

#include "VexoFramework/context.h"

namespace vexo::fw {

MapStore& map_store(FrameworkContext& ctx) {
  if (!ctx.maps) ctx.maps = std::make_shared<MapStore>();
  if (!ctx.maps->textures && ctx.textures) ctx.maps->textures.emplace(*ctx.textures);
  return *ctx.maps;
}

}  // namespace vexo::fw
