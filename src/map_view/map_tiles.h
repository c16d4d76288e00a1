#pragma once
// The map widget's tiles taken from a tile provider, and the providers a map makes for its
// backgrounds on first use.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoFramework/frame_waker.h"
#include "VexoFramework/map/slippy_map.h"
#include "map_model/gps_map_state.h"
#include "map_model/tile_provider.h"

namespace vexo {

using LentTiles = std::vector<std::shared_ptr<const TileImage>>;

// Lives for one frame: the images it lends are held in `lent` until it goes, whatever the
// provider's memory cache drops meanwhile. The caller keeps `lent` from frame to frame, so
// that lending allocates nothing once warm.
class ProviderMapTiles final : public fw::MapTiles {
 public:
  ProviderMapTiles(TileProvider& provider, LentTiles& lent) : provider_(provider), lent_(lent) {}
  ~ProviderMapTiles() override { lent_.clear(); }
  ProviderMapTiles(const ProviderMapTiles&) = delete;
  ProviderMapTiles& operator=(const ProviderMapTiles&) = delete;

  std::optional<fw::MapTileImage> tile(const fw::TileIndex& index) override;
  std::optional<fw::MapTileImage> cached(const fw::TileIndex& index) override;
  int max_zoom() const override;
  std::string_view attribution() const override;

 private:
  std::optional<fw::MapTileImage> lend(std::shared_ptr<const TileImage> image);

  TileProvider& provider_;
  LentTiles& lent_;
};

// The service's own source with its address replaced by `base_url` when that is not empty.
TileSource map_tile_source(TileSourceKind kind, const std::string& base_url);

// A provider on that source with the disk cache and user agent of `tile_cache_dir`, which
// wakes the UI when a tile arrives.
std::shared_ptr<TileProvider> make_map_tile_provider(TileSourceKind kind,
                                                     const std::string& base_url,
                                                     std::shared_ptr<fw::FrameWaker> waker);

// The provider of the state's background, made on first use with the UI context's waker and
// kept in the state; null for no background.
TileProvider* map_tile_provider(GpsMapState& state);

}  // namespace vexo
