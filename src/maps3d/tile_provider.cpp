/*
 * Keeps its options in a private Impl and reads the tile source from them; tile lookups give null.
 */
#include "maps3d/tile_provider.h"

namespace vexo {

struct TileProvider::Impl {
  TileProviderOptions options;
};

TileProvider::TileProvider(TileProviderOptions options)
    : impl_(std::make_unique<Impl>(Impl{std::move(options)})) {}
// Defined where Impl is complete, since its owner needs the full type to destroy it.
TileProvider::~TileProvider() = default;

std::shared_ptr<const TileImage> TileProvider::tile(const fw::TileIndex& index) { return nullptr; }
std::shared_ptr<const TileImage> TileProvider::cached(const fw::TileIndex& index) {
  return nullptr;
}
const TileSource& TileProvider::source() const { return impl_->options.source; }
std::size_t TileProvider::memory_tile_count() const { return 0; }

}  // namespace vexo
