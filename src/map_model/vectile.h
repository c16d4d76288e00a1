#pragma once
// One Mapbox vector tile (version 2) turned into the plain records the ground painter uses:
// layers with their key and value texts, features with their tags and geometry parts.
// Everything else in the tile is passed over by its wire type.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace vexo {

// The largest vector tile body the program takes, counted after the transport has undone
// any gzip encoding (the cap to give the HTTP client for a vector tile).
inline constexpr std::size_t kMaxVectorTileBytes = std::size_t{8} << 20;

// In tile units: 0 to the layer's extent across the tile, from the top-left corner, y down.
struct TilePoint {
  float x = 0.0f;
  float y = 0.0f;
};

// Indices into the layer's `keys` and `values`, not checked here: users skip a pair that
// points outside them.
struct TileTag {
  std::uint32_t key = 0;
  std::uint32_t value = 0;
};

enum TileGeomType : std::uint8_t {
  kGeomUnknown = 0,
  kGeomPoint = 1,
  kGeomLineString = 2,
  kGeomPolygon = 3,
};

// One geometry part: `size` points of the layer's `points` from `first` on.
struct TilePart {
  std::size_t first = 0;
  std::size_t size = 0;
};

// A feature names its parts and tags by ranges in its layer's shared buffers, so that a
// layer of thousands of features costs a handful of allocations rather than several each.
struct TileFeature {
  std::size_t first_part = 0;  // into the layer's `parts`
  std::size_t part_count = 0;
  std::size_t first_tag = 0;  // into the layer's `tags`
  std::size_t tag_count = 0;
  std::uint8_t geom_type = kGeomUnknown;  // any value other than 1 to 3 is unknown
};

struct TileLayer {
  std::string name;
  std::vector<TileFeature> features;
  std::vector<std::string> keys;
  std::vector<std::string> values;  // every value type as text, so one comparison fits all
  std::uint32_t extent = 4096;      // kept as read; users treat 0 as 1
  // The features' parts and tags one after another, in feature order. Each MoveTo starts a
  // part; rings are left open (their users close them).
  std::vector<TilePoint> points;
  std::vector<TilePart> parts;
  std::vector<TileTag> tags;

  std::span<const TilePart> parts_of(const TileFeature& f) const {
    return std::span(parts).subspan(f.first_part, f.part_count);
  }
  std::span<const TilePoint> points_of(const TilePart& part) const {
    return std::span(points).subspan(part.first, part.size);
  }
  std::span<const TileTag> tags_of(const TileFeature& f) const {
    return std::span(tags).subspan(f.first_tag, f.tag_count);
  }
};

struct VectorTile {
  std::int64_t x = 0;  // the caller's column and row at the zoom it was fetched at
  std::int64_t y = 0;
  std::vector<TileLayer> layers;
};

// Decodes one whole tile body (already inflated). Strict: the first malformed byte
// sequence fails the whole tile with a short text in the current language, and nothing of
// it is kept. An empty body is a tile without layers. Texts are UTF-8, each invalid
// sequence replaced by U+FFFD. Runs on the caller's thread and shares nothing.
Result<VectorTile> decode_vector_tile(std::int64_t x, std::int64_t y,
                                      std::span<const std::uint8_t> bytes);

}  // namespace vexo
