/*
 * Allocates a uniform buffer without contents and overwrites byte ranges of it later. The offset
 * plus the bytes must stay within the allocated size, since glBufferSubData cannot grow it. Both
 * functions leave the uniform target at 0.
 */
#include "VexoFramework/gl/gl_uniform_buffer.h"

namespace vexo::fw::gl {

GlBuffer create_uniform_buffer(std::size_t size) {
  GLuint name = 0;
  glGenBuffers(1, &name);
  GlBuffer buffer(name);
  glBindBuffer(GL_UNIFORM_BUFFER, name);
  glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  return buffer;
}

void write_uniform_buffer(GLuint buffer, std::size_t offset, std::span<const std::byte> bytes) {
  glBindBuffer(GL_UNIFORM_BUFFER, buffer);
  glBufferSubData(GL_UNIFORM_BUFFER, static_cast<GLintptr>(offset),
                  static_cast<GLsizeiptr>(bytes.size()), bytes.data());
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

}  // namespace vexo::fw::gl
