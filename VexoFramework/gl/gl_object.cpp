/*
 * Wraps GL's delete calls as functions of one name, so each can be the template argument of a
 * GlName owner, which skips 0 before calling it.
 */
#include "VexoFramework/gl/gl_object.h"

namespace vexo::fw::gl {

void delete_texture(GLuint name) {
  glDeleteTextures(1, &name);
}
void delete_buffer(GLuint name) {
  glDeleteBuffers(1, &name);
}
void delete_framebuffer(GLuint name) {
  glDeleteFramebuffers(1, &name);
}
void delete_sampler(GLuint name) {
  glDeleteSamplers(1, &name);
}
void delete_vertex_array(GLuint name) {
  glDeleteVertexArrays(1, &name);
}
void delete_program(GLuint name) {
  glDeleteProgram(name);
}
void delete_shader(GLuint name) {
  glDeleteShader(name);
}

}  // namespace vexo::fw::gl
