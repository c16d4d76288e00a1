#pragma once
// A picture drawn away from the window: a framebuffer with one colour attachment, plain RGBA8
// or sRGB-encoding SRGB8_ALPHA8, and its read-back. Tests draw into it to check pixels.

#include <cstdint>
#include <vector>

#include "VexoFramework/gl/gl_object.h"
#include "base/result.h"

namespace vexo::fw::gl {

class OffscreenTarget {
 public:
  static Result<OffscreenTarget> create(std::uint32_t width, std::uint32_t height, bool srgb);

  // Draws go here, with the viewport over the whole target; an sRGB target encodes what
  // the shaders write (GL_FRAMEBUFFER_SRGB on while bound).
  void bind() const;
  // Back to the window's framebuffer, GL_FRAMEBUFFER_SRGB off.
  void unbind() const;
  // The stored RGBA bytes, rows top to bottom (GL keeps them bottom first).
  std::vector<std::uint8_t> read_rgba() const;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  bool srgb() const { return srgb_; }

 private:
  GlFramebuffer framebuffer_;
  GlTexture colour_;
  std::uint32_t width_ = 0, height_ = 0;
  bool srgb_ = false;
};

}  // namespace vexo::fw::gl
