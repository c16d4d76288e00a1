#pragma once
// The two raster tile services behind the map's backgrounds and the options every tile
// client gets: where tiles are cached on disk and the user agent the servers see.

#include <cstdint>
#include <optional>
#include <string>

#include "VexoFramework/web_mercator.h"
#include "data/map_background.h"

namespace vexo {

enum class TileSourceKind : std::uint8_t { OpenStreetMap, EsriWorldImagery };

struct TileSource {
  TileSourceKind kind = TileSourceKind::OpenStreetMap;
  // "https://tile.openstreetmap.org" and the like; a setting, so that tests point it at a
  // local server.
  std::string base_url;
  int max_zoom = 19;
  int tile_size = 256;
};

// The default source of each kind.
TileSource tile_source(TileSourceKind kind);
// The source of a background; none for `Aucun`.
std::optional<TileSourceKind> tile_source_kind_of(MapBackground background);

// The tile's path on its server: "/z/x/y.png" or Esri's ".../tile/z/y/x".
std::string tile_path(TileSourceKind kind, const fw::TileIndex& tile);
const char* tile_attribution(TileSourceKind kind);
const char* tile_attribution_link(TileSourceKind kind);

struct TileClientOptions {
  std::optional<std::string> disk_cache_dir;  // none: memory cache only
  std::string user_agent;
};

// The profile folder's ".vexoviewer/tiles/<client version>", created with its parents; no
// disk cache when neither USERPROFILE nor HOME is set or the folder cannot be made.
TileClientOptions tile_cache_dir();

// "VexoViewer/0283 (+https://…)".
std::string tile_user_agent();

}  // namespace vexo
