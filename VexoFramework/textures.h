#pragma once
// Textures made from RGBA pixels (icons, the About logo). The renderer decides what a
// texture is: GPU textures in the window, plain numbered handles in headless tests.

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vexo::fw {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // straight alpha, row by row
};

class TextureBackend {
 public:
  virtual ~TextureBackend() = default;
  virtual ImTextureID create(const RgbaImage& image, bool linear) = 0;
  // Replaces the pixels of a texture made at the image's size, keeping its handle.
  virtual void update(ImTextureID texture, const RgbaImage& image) = 0;
  virtual void destroy(ImTextureID texture) = 0;
};

// Hands out distinct handles and keeps the images, for tests to inspect.
class HeadlessTextures final : public TextureBackend {
 public:
  ImTextureID create(const RgbaImage& image, bool linear) override;
  void update(ImTextureID texture, const RgbaImage& image) override;
  void destroy(ImTextureID texture) override;
  const RgbaImage* image(ImTextureID texture) const;
  std::size_t live_count() const;

 private:
  std::vector<std::unique_ptr<RgbaImage>> images_;  // index + 1 is the handle
};

// OpenGL textures; needs the window's GL context current.
std::unique_ptr<TextureBackend> make_gl_textures();

// A texture released through its backend when the last holder drops it. The holder may
// outlive the backend (a model record dropped after the window closed): the texture then went
// with the backend and nothing is released twice. Null when the backend is gone already.
std::shared_ptr<void> make_shared_texture(const std::shared_ptr<TextureBackend>& backend,
                                          const RgbaImage& image, bool linear);

}  // namespace vexo::fw
