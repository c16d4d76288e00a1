// The tile texture cache: one upload per image, the least recently drawn destroyed beyond
// the capacity, never a texture of the current frame.
#include "VexoFramework/map/map_textures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vexo::fw {
namespace {

// A 2 × 2 tile whose first pixel carries its serial, to tell uploads apart.
struct TexturesTestImage {
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(16, 0);
  MapTileImage image(std::uint64_t serial) {
    rgba[0] = static_cast<std::uint8_t>(serial);
    return {2, 2, rgba.data(), serial};
  }
};

TEST(MapTextureCache, UploadsOnceAndEvictsTheLeastRecentlyDrawn) {
  HeadlessTextures backend;
  TexturesTestImage pixels;
  {
    MapTextureCache cache(backend, 3);
    const ImTextureID a = cache.texture(pixels.image(1), 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.texture(pixels.image(1), 1), a);
    EXPECT_EQ(backend.live_count(), 1u);
    EXPECT_EQ(backend.image(a)->pixels[0], 1);
    EXPECT_EQ(backend.image(a)->width, 2);

    cache.texture(pixels.image(2), 2);
    const ImTextureID c = cache.texture(pixels.image(3), 3);
    cache.texture(pixels.image(1), 4);  // 2 is now the least recently drawn
    const ImTextureID d = cache.texture(pixels.image(4), 5);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(backend.live_count(), 3u);
    EXPECT_NE(backend.image(a), nullptr);
    EXPECT_NE(backend.image(c), nullptr);
    EXPECT_EQ(backend.image(d)->pixels[0], 4);
    // 2 was destroyed: drawing it again uploads it anew.
    const std::size_t before = backend.live_count();
    const ImTextureID again = cache.texture(pixels.image(2), 6);
    EXPECT_EQ(backend.image(again)->pixels[0], 2);
    EXPECT_EQ(backend.live_count(), before);
  }
  EXPECT_EQ(backend.live_count(), 0u);  // the cache destroys what it holds
}

TEST(MapTextureCache, AFrameNeedingMoreThanTheCapacityKeepsThemAllThenShrinks) {
  HeadlessTextures backend;
  TexturesTestImage pixels;
  MapTextureCache cache(backend, 2);
  std::vector<ImTextureID> frame_one;
  for (std::uint64_t s = 1; s <= 5; ++s) frame_one.push_back(cache.texture(pixels.image(s), 1));
  EXPECT_EQ(backend.live_count(), 5u);
  for (ImTextureID t : frame_one) EXPECT_NE(backend.image(t), nullptr);
  // The next new texture brings the cache back to its capacity.
  cache.texture(pixels.image(5), 2);
  cache.texture(pixels.image(6), 2);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(backend.live_count(), 2u);
  EXPECT_NE(backend.image(frame_one[4]), nullptr);  // 5 was drawn in frame 2
}

TEST(MapTextureCache, ImagesWithoutPixelsOrOfAbsurdSizeGiveNoTexture) {
  HeadlessTextures backend;
  TexturesTestImage pixels;
  MapTextureCache cache(backend);
  const MapTileImage bad[] = {{2, 2, nullptr, 1},
                              {0, 2, pixels.rgba.data(), 2},
                              {2, -1, pixels.rgba.data(), 3},
                              {1 << 20, 1 << 20, pixels.rgba.data(), 4}};
  for (const MapTileImage& b : bad) EXPECT_EQ(cache.texture(b, 1), nullptr);
  EXPECT_EQ(backend.live_count(), 0u);
  EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace vexo::fw
