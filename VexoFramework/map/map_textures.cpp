#include "VexoFramework/map/map_textures.h"

#include <cstring>

namespace vexo::fw {

namespace {

// Larger than any tile a server sends; keeps a broken source from asking for a huge upload.
constexpr int kLargestTileSide = 4096;

}  // namespace

MapTextureCache::MapTextureCache(TextureBackend& backend, std::size_t capacity)
    : backend_(backend), capacity_(capacity) {
  index_.reserve(capacity + 1);
}

MapTextureCache::~MapTextureCache() {
  for (const Entry& e : entries_) backend_.destroy(e.texture);
}

ImTextureID MapTextureCache::texture(const MapTileImage& image, int frame) {
  if (const auto it = index_.find(image.serial); it != index_.end()) {
    entries_.splice(entries_.begin(), entries_, it->second);
    it->second->frame = frame;
    return it->second->texture;
  }
  if (image.rgba == nullptr || image.width <= 0 || image.height <= 0 ||
      image.width > kLargestTileSide || image.height > kLargestTileSide) {
    return nullptr;
  }
  upload_.width = image.width;
  upload_.height = image.height;
  upload_.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  std::memcpy(upload_.pixels.data(), image.rgba, upload_.pixels.size());
  const ImTextureID made = backend_.create(upload_, true);

  // The node of an evicted texture carries the new one, so a full cache allocates no list node.
  if (entries_.size() >= capacity_ && !entries_.empty() && entries_.back().frame != frame) {
    Entry& oldest = entries_.back();
    backend_.destroy(oldest.texture);
    index_.erase(oldest.serial);
    oldest = Entry{image.serial, made, frame};
    entries_.splice(entries_.begin(), entries_, std::prev(entries_.end()));
  } else {
    entries_.push_front(Entry{image.serial, made, frame});
  }
  index_.emplace(image.serial, entries_.begin());

  // After a frame that needed more than the capacity, shrink back as those fall out of use.
  while (entries_.size() > capacity_ && entries_.back().frame != frame) {
    backend_.destroy(entries_.back().texture);
    index_.erase(entries_.back().serial);
    entries_.pop_back();
  }
  return made;
}

}  // namespace vexo::fw
