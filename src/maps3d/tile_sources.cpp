/*
 * Turns the chosen background into a tile source kind, and a kind into a TileSource whose other
 * fields keep their defaults.
 */
#include "maps3d/tile_sources.h"

namespace vexo {

TileSource tile_source(TileSourceKind kind) { return TileSource{.kind = kind}; }

std::optional<TileSourceKind> tile_source_kind_of(MapBackground background) {
  switch (background) {
    case MapBackground::Plan: return TileSourceKind::OpenStreetMap;
    case MapBackground::Satellite: return TileSourceKind::EsriWorldImagery;
    // Having no background is a normal choice, so callers must handle the empty result.
    case MapBackground::Aucun: return std::nullopt;
  }
  // Reached only by a value outside the cases above.
  return std::nullopt;
}

std::string tile_path(TileSourceKind kind, const fw::TileIndex& tile) { return {}; }
const char* tile_attribution(TileSourceKind kind) { return ""; }
const char* tile_attribution_link(TileSourceKind kind) { return ""; }
TileClientOptions tile_cache_dir() { return {}; }
std::string tile_user_agent() { return {}; }

}  // namespace vexo
