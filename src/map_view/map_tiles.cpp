/*
 * Hands a provider's tiles to the map widget as bare pixel pointers and creates the providers
 * themselves. Both lookups go through lend(), which keeps a shared reference so that those
 * pointers stay valid for the frame.
 */
#include "map_view/map_tiles.h"

#include <utility>

#include "VexoFramework/context.h"

namespace vexo {

std::optional<fw::MapTileImage> ProviderMapTiles::lend(std::shared_ptr<const TileImage> image) {
  // Four bytes per pixel: a 256 by 256 tile needs 262144. The cast comes first so that the product
  // is computed in size_t, not int.
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->rgba.size() < static_cast<std::size_t>(image->width) * image->height * 4) {
    return std::nullopt;
  }
  // Built before the move below, which leaves image empty.
  const fw::MapTileImage lent{image->width, image->height, image->rgba.data(), image->serial};
  lent_.push_back(std::move(image));
  return lent;
}

std::optional<fw::MapTileImage> ProviderMapTiles::tile(const fw::TileIndex& index) {
  return lend(provider_.tile(index));
}

std::optional<fw::MapTileImage> ProviderMapTiles::cached(const fw::TileIndex& index) {
  return lend(provider_.cached(index));
}

int ProviderMapTiles::max_zoom() const {
  return provider_.source().max_zoom;
}

std::string_view ProviderMapTiles::attribution() const {
  return tile_attribution(provider_.source().kind);
}

TileSource map_tile_source(TileSourceKind kind, const std::string& base_url) {
  TileSource source = tile_source(kind);
  if (!base_url.empty()) source.base_url = base_url;
  return source;
}

std::shared_ptr<TileProvider> make_map_tile_provider(TileSourceKind kind,
                                                     const std::string& base_url,
                                                     std::shared_ptr<fw::FrameWaker> waker) {
  TileProviderOptions options;
  options.source = map_tile_source(kind, base_url);
  options.client = tile_cache_dir();
  // The callback owns its share of the waker, which may be null.
  options.on_arrival = [waker = std::move(waker)] {
    if (waker) waker->wake();
  };
  return std::make_shared<TileProvider>(std::move(options));
}

TileProvider* map_tile_provider(GpsMapState& state) {
  const auto kind = tile_source_kind_of(map_background(state.settings));
  if (!kind) return nullptr;
  const bool satellite = *kind == TileSourceKind::EsriWorldImagery;
  // A reference, so the new provider lands in the state. Each background has its own slot, and the
  // server address is read only when that slot is filled.
  std::shared_ptr<TileProvider>& slot = satellite ? state.tiles_satellite : state.tiles_plan;
  if (!slot) {
    slot = make_map_tile_provider(*kind,
                                  satellite ? state.tile_server_satellite : state.tile_server_plan,
                                  fw::context().waker);
  }
  return slot.get();
}

}  // namespace vexo
