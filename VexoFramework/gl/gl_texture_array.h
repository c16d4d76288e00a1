#pragma once
// Two-dimensional array textures of one mip level, written one layer at a time from tightly
// packed rows (video planes have no row padding).

#include <cstdint>

#include "VexoFramework/gl/gl_object.h"

namespace vexo::fw::gl {

struct TextureArrayFormat {
  GLenum internal_format = GL_R8;  // e.g. GL_R8, GL_RG8
  GLenum format = GL_RED;          // the uploads' channels: GL_RED, GL_RG
  GLenum type = GL_UNSIGNED_BYTE;
};

// Contents undefined until uploaded; an empty name when GL refuses the size.
GlTexture create_texture_array(std::uint32_t width, std::uint32_t height, std::uint32_t layers,
                               const TextureArrayFormat& format);

// Writes `pixels` (width × height texels, rows top first, no padding) into `layer`.
void upload_texture_layer(GLuint texture, std::uint32_t layer, std::uint32_t width,
                          std::uint32_t height, const TextureArrayFormat& format,
                          const void* pixels);

}  // namespace vexo::fw::gl
