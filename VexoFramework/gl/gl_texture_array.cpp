/*
 * Allocates an array texture without pixel data and later fills it one layer at a time. Both
 * functions bind the texture to do their work and leave the array target at 0, so a caller's own
 * binding there is lost. Creation learns of a refusal from the GL error flag, while the upload
 * puts back the unpack settings it changes.
 */
#include "VexoFramework/gl/gl_texture_array.h"

namespace vexo::fw::gl {

GlTexture create_texture_array(std::uint32_t width, std::uint32_t height, std::uint32_t layers,
                               const TextureArrayFormat& format) {
  GLuint name = 0;
  glGenTextures(1, &name);
  GlTexture texture(name);
  glBindTexture(GL_TEXTURE_2D_ARRAY, name);
  // One level: without these limits the default mipmap chain leaves it incomplete.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Errors left by earlier calls are drained first, so the check below sees only what the
  // allocation raised.
  while (glGetError() != GL_NO_ERROR) {
  }
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, static_cast<GLint>(format.internal_format),
               static_cast<GLsizei>(width), static_cast<GLsizei>(height),
               static_cast<GLsizei>(layers), 0, format.format, format.type, nullptr);
  const bool refused = glGetError() != GL_NO_ERROR;
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  // Deletes the name, so the caller must test the returned owner before using it.
  if (refused) texture.reset();
  return texture;
}

void upload_texture_layer(GLuint texture, std::uint32_t layer, std::uint32_t width,
                          std::uint32_t height, const TextureArrayFormat& format,
                          const void* pixels) {
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  GLint row_length = 0;
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
  // Rows are tightly packed: under an alignment of 4, one-byte texels in a row 6 wide would be
  // read as if rows started 8 bytes apart.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
  glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(layer),
                  static_cast<GLsizei>(width), static_cast<GLsizei>(height), 1, format.format,
                  format.type, pixels);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
}

}  // namespace vexo::fw::gl
