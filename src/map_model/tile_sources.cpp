/*
 * Maps each tile source kind to its server, tile path and credit, and builds the options a tile
 * client starts with. The lookups are plain switches over the enum, so a new kind needs a case in
 * every one of them. A value outside the enum falls through to an empty result. The cache folder
 * lookup reads the environment and creates folders on disk, so it has effects beyond its return
 * value.
 */
#include "map_model/tile_sources.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vexo {

namespace {

// Bumped when the cached files change meaning, so that another client starts an empty cache.
constexpr const char* kTileClientVersion = "vexo-tiles-1";
constexpr const char* kMakerSite = "https://vexoviewer.app";

}  // namespace

TileSource tile_source(TileSourceKind kind) {
  // Only the address differs between kinds; the zoom limit and tile size keep the struct's
  // defaults.
  TileSource source{.kind = kind};
  switch (kind) {
    case TileSourceKind::OpenStreetMap:
      source.base_url = "https://tile.openstreetmap.org";
      break;
    case TileSourceKind::EsriWorldImagery:
      source.base_url = "https://server.arcgisonline.com";
      break;
  }
  return source;
}

std::optional<TileSourceKind> tile_source_kind_of(MapBackground background) {
  switch (background) {
    case MapBackground::Plan:
      return TileSourceKind::OpenStreetMap;
    case MapBackground::Satellite:
      return TileSourceKind::EsriWorldImagery;
    case MapBackground::Aucun:
      return std::nullopt;
  }
  return std::nullopt;
}

std::string tile_path(TileSourceKind kind, const fw::TileIndex& tile) {
  switch (kind) {
    case TileSourceKind::OpenStreetMap:
      return fmt::format("/{}/{}/{}.png", tile.zoom, tile.x, tile.y);
    case TileSourceKind::EsriWorldImagery:
      // The row comes before the column here, the reverse of the other service: zoom 3, x 4, y 2
      // ends in "/3/2/4", not "/3/4/2".
      return fmt::format("/ArcGIS/rest/services/World_Imagery/MapServer/tile/{}/{}/{}", tile.zoom,
                         tile.y, tile.x);
  }
  return {};
}

const char* tile_attribution(TileSourceKind kind) {
  switch (kind) {
    case TileSourceKind::OpenStreetMap:
      return "OpenStreetMap contributors";
    case TileSourceKind::EsriWorldImagery:
      return "Esri, Maxar, Earthstar Geographics, and the GIS User Community";
  }
  return "";
}

const char* tile_attribution_link(TileSourceKind kind) {
  switch (kind) {
    case TileSourceKind::OpenStreetMap:
      return "https://www.openstreetmap.org/copyright";
    case TileSourceKind::EsriWorldImagery:
      return "https://www.esri.com";
  }
  return "";
}

TileClientOptions tile_cache_dir() {
  // The user agent is set first, so the early returns below still carry it and lose only the disk
  // cache.
  TileClientOptions options{.user_agent = tile_user_agent()};
  // An empty variable is no profile folder: the cache would land in the working folder.
  const char* profile = std::getenv("USERPROFILE");
  if (profile == nullptr || *profile == '\0') profile = std::getenv("HOME");
  if (profile == nullptr || *profile == '\0') return options;
  const std::filesystem::path dir =
      std::filesystem::path(profile) / ".vexoviewer" / "tiles" / kTileClientVersion;
  // The error_code overloads report failure without throwing, and a folder that already exists is
  // no error.
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error || !std::filesystem::is_directory(dir, error)) return options;
  options.disk_cache_dir = dir.string();
  return options;
}

std::string tile_user_agent() {
  // The build number is padded to four digits: 283 gives "0283".
  return fmt::format("VexoViewer/{:04d} (+{})", VEXO_BUILD_NUMBER, kMakerSite);
}

}  // namespace vexo
