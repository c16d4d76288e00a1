/*
 * Creates a colour texture attached to a framebuffer, directs drawing into it and copies the
 * result back to memory. The GL names go into the target's owners as soon as they exist, so a
 * failed creation frees them. Creation and unbind leave framebuffer 0 bound instead of restoring
 * the earlier one, so a caller drawing elsewhere must bind its own again.
 */
#include "VexoFramework/gl/offscreen_target.h"

#include <cstring>
#include <string>

namespace vexo::fw::gl {

Result<OffscreenTarget> OffscreenTarget::create(std::uint32_t width, std::uint32_t height,
                                                bool srgb) {
  if (width == 0 || height == 0) return Err(std::string("An offscreen target needs a size"));
  OffscreenTarget target;
  target.width_ = width;
  target.height_ = height;
  target.srgb_ = srgb;
  GLuint name = 0;
  glGenTextures(1, &name);
  target.colour_.reset(name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, static_cast<GLsizei>(width),
               static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  name = 0;
  glGenFramebuffers(1, &name);
  target.framebuffer_.reset(name);
  glBindFramebuffer(GL_FRAMEBUFFER, name);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.colour_.get(),
                         0);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    return Err("The offscreen framebuffer is incomplete (status " + std::to_string(status) + ")");
  }
  return target;
}

void OffscreenTarget::bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
  if (srgb_) {
    glEnable(GL_FRAMEBUFFER_SRGB);
  } else {
    glDisable(GL_FRAMEBUFFER_SRGB);
  }
}

// The viewport stays at this target's size, so whoever draws next must set its own.
void OffscreenTarget::unbind() const {
  glDisable(GL_FRAMEBUFFER_SRGB);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<std::uint8_t> OffscreenTarget::read_rgba() const {
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> bottom_up(row * height_);
  // Only the read binding changes, so drawing under way keeps its target.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.get());
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  // An alignment of 8 left by other code would pad some rows, 3 pixels taking 16 bytes instead of
  // 12, and the read would overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_RGBA,
               GL_UNSIGNED_BYTE, bottom_up.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  std::vector<std::uint8_t> top_down(bottom_up.size());
  for (std::uint32_t y = 0; y < height_; ++y) {
    // With a height of 3, output row 0 comes from GL's row 2 and output row 2 from GL's row 0.
    std::memcpy(top_down.data() + y * row, bottom_up.data() + (height_ - 1 - y) * row, row);
  }
  return top_down;
}

}  // namespace vexo::fw::gl
