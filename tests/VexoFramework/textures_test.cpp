// Textures held by records that outlive a frame: updated in place, released once, and
// harmless when the backend has gone first.
#include "VexoFramework/textures.h"

#include <gtest/gtest.h>

#include <memory>

namespace vexo::fw {
namespace {

RgbaImage solid(int w, int h, std::uint8_t value) {
  return RgbaImage{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), value)};
}

TEST(SharedTexture, UpdateKeepsTheHandleAndShowsTheNewPixels) {
  auto backend = std::make_shared<HeadlessTextures>();
  const std::shared_ptr<void> tex = make_shared_texture(backend, solid(2, 2, 10), true);
  backend->update(tex.get(), solid(2, 2, 200));
  ASSERT_NE(backend->image(tex.get()), nullptr);
  EXPECT_EQ(backend->image(tex.get())->pixels[0], 200);
  EXPECT_EQ(backend->live_count(), 1u);
}

TEST(SharedTexture, TheLastHolderReleasesItOnce) {
  auto backend = std::make_shared<HeadlessTextures>();
  std::shared_ptr<void> tex = make_shared_texture(backend, solid(1, 1, 0), false);
  std::shared_ptr<void> copy = tex;
  tex.reset();
  EXPECT_EQ(backend->live_count(), 1u);
  copy.reset();
  EXPECT_EQ(backend->live_count(), 0u);
}

TEST(SharedTexture, AHolderThatOutlivesTheBackendReleasesNothing) {
  auto backend = std::make_shared<HeadlessTextures>();
  std::shared_ptr<void> tex = make_shared_texture(backend, solid(1, 1, 0), false);
  backend.reset();  // the window closed before the record holding the picture
  tex.reset();      // must not reach the destroyed backend (the sanitizers see it)
  EXPECT_EQ(make_shared_texture(nullptr, solid(1, 1, 0), false), nullptr);
}

}  // namespace
}  // namespace vexo::fw
