/*
 * Stores RGBA images behind ImTextureID handles, either in memory or as OpenGL textures. Both
 * backends pack an integer into the handle: a slot number for the headless one, the GL texture
 * name for the other. make_shared_texture ties a handle's life to a shared pointer, whose deleter
 * goes back to the backend that made it.
 */
#include "VexoFramework/textures.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace vexo::fw {

ImTextureID HeadlessTextures::create(const RgbaImage& image, bool) {
  images_.push_back(std::make_unique<RgbaImage>(image));
  // The size is read after the push, so the first handle is 1 and a null handle matches no slot.
  return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(images_.size()));
}

void HeadlessTextures::update(ImTextureID texture, const RgbaImage& image) {
  const auto i = reinterpret_cast<std::uintptr_t>(texture);
  if (i >= 1 && i <= images_.size() && images_[i - 1]) *images_[i - 1] = image;
}

void HeadlessTextures::destroy(ImTextureID texture) {
  const auto i = reinterpret_cast<std::uintptr_t>(texture);
  // The slot is emptied but kept, so later handles still point at their own images and no number
  // is handed out twice.
  if (i >= 1 && i <= images_.size()) images_[i - 1].reset();
}

const RgbaImage* HeadlessTextures::image(ImTextureID texture) const {
  const auto i = reinterpret_cast<std::uintptr_t>(texture);
  return i >= 1 && i <= images_.size() ? images_[i - 1].get() : nullptr;
}

std::size_t HeadlessTextures::live_count() const {
  std::size_t n = 0;
  for (const auto& p : images_) n += p != nullptr;
  return n;
}

namespace {

class GlTextures final : public TextureBackend {
 public:
  ImTextureID create(const RgbaImage& image, bool linear) override {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    // Only level 0 is uploaded; GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Unpack settings are global GL state, so they are set before each upload: rows are tightly
    // packed, image.width pixels long.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex));
  }
  void update(ImTextureID texture, const RgbaImage& image) override {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture)));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    image.pixels.data());
  }
  void destroy(ImTextureID texture) override {
    const auto tex = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
    glDeleteTextures(1, &tex);
  }
};

}  // namespace

std::unique_ptr<TextureBackend> make_gl_textures() {
  return std::make_unique<GlTextures>();
}

std::shared_ptr<void> make_shared_texture(const std::shared_ptr<TextureBackend>& backend,
                                          const RgbaImage& image, bool linear) {
  if (!backend) return nullptr;
  ImTextureID id = backend->create(image, linear);
  // The deleter holds the backend weakly: a shared pointer here would keep the backend alive as
  // long as any texture.
  return std::shared_ptr<void>(id, [owner = std::weak_ptr<TextureBackend>(backend)](void* texture) {
    if (const auto live = owner.lock()) live->destroy(texture);
  });
}

}  // namespace vexo::fw
