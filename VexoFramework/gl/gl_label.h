#pragma once
// Names GL objects for debuggers and driver messages where the context can (GL_KHR_debug);
// elsewhere labelling does nothing.

#include <epoxy/gl.h>

#include <string_view>

namespace vexo::fw::gl {

// `identifier` is the object's kind as glObjectLabel takes it (GL_TEXTURE, GL_BUFFER, ...).
void label_object(GLenum identifier, GLuint name, std::string_view label);

}  // namespace vexo::fw::gl
