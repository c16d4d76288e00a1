#pragma once
// One tile service's tiles for the map: requested by the UI thread, downloaded and decoded by
// the provider's own thread, held in a memory cache of 256 tiles (least recently used
// dropped) and stored on disk when a cache folder is given. A tile that cannot be downloaded
// or decoded is simply missing and is never cached.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "map_model/tile_sources.h"

namespace vexo {

inline constexpr std::size_t kTileMemoryCacheSize = 256;

// A decoded tile: straight-alpha RGBA rows. `serial` is unique per decoded image in the
// process, so a texture cache can key on it.
struct TileImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint64_t serial = 0;
};

struct TileProviderOptions {
  TileSource source;
  TileClientOptions client;
  // Called on the provider's thread when a tile arrived (the UI asks for a new frame).
  std::function<void()> on_arrival;
};

// A tile body is refused past this size.
inline constexpr std::size_t kTileBodyCap = 4u << 20;

class TileProvider {
 public:
  explicit TileProvider(TileProviderOptions options);
  ~TileProvider();  // stops the download thread, without waiting for a tile under way
  TileProvider(const TileProvider&) = delete;
  TileProvider& operator=(const TileProvider&) = delete;

  // UI thread. The tile when it is in memory (it becomes the most recently used); otherwise
  // none, and the tile is queued unless it is queued, loading, or failed a short while ago.
  // The newest requests are served first (the user pans); the disk cache is read before
  // the network. A tile outside the source's zooms or grid is none and never queued.
  std::shared_ptr<const TileImage> tile(const fw::TileIndex& index);
  // UI thread: the tile if it is in memory, without queueing anything (pyramid fallback).
  std::shared_ptr<const TileImage> cached(const fw::TileIndex& index);

  const TileSource& source() const;
  std::size_t memory_tile_count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vexo
