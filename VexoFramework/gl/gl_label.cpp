/*
 * Passes the label with its length, so the view needs no terminating null; name 0 is skipped.
 */
#include "VexoFramework/gl/gl_label.h"

namespace vexo::fw::gl {

void label_object(GLenum identifier, GLuint name, std::string_view label) {
  if (name == 0) return;
  if (epoxy_gl_version() < 43 && !epoxy_has_gl_extension("GL_KHR_debug")) return;
  glObjectLabel(identifier, name, static_cast<GLsizei>(label.size()), label.data());
}

}  // namespace vexo::fw::gl
