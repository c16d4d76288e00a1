#pragma once
// The map's tile textures, made from decoded tiles on first sight and kept by the image's
// serial, so a tile that stays on screen is uploaded once. The least recently drawn are
// destroyed beyond the capacity, but never one drawn in the current frame: a window larger
// than the capacity only grows the cache for as long as it shows that many tiles.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

#include "VexoFramework/map/slippy_map.h"
#include "VexoFramework/textures.h"

namespace vexo::fw {

inline constexpr std::size_t kMapTextureCapacity = 384;

class MapTextureCache {
 public:
  // The backend must outlive the cache.
  explicit MapTextureCache(TextureBackend& backend, std::size_t capacity = kMapTextureCapacity);
  ~MapTextureCache();
  MapTextureCache(const MapTextureCache&) = delete;
  MapTextureCache& operator=(const MapTextureCache&) = delete;

  // The texture of an image, drawn in `frame`; made when missing. None for an image without
  // pixels or of an implausible size.
  ImTextureID texture(const MapTileImage& image, int frame);

  std::size_t size() const { return index_.size(); }
  std::size_t capacity() const { return capacity_; }
  const TextureBackend& backend() const { return backend_; }

 private:
  struct Entry {
    std::uint64_t serial = 0;
    ImTextureID texture = nullptr;
    int frame = 0;
  };

  TextureBackend& backend_;
  std::size_t capacity_;
  std::list<Entry> entries_;  // most recently drawn first
  std::unordered_map<std::uint64_t, std::list<Entry>::iterator> index_;
  RgbaImage upload_;  // reused for every upload
};

}  // namespace vexo::fw
