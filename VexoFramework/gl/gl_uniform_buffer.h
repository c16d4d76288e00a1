#pragma once
// Uniform buffers: a fixed size allocated once, rewritten in place.

#include <cstddef>
#include <span>

#include "VexoFramework/gl/gl_object.h"

namespace vexo::fw::gl {

GlBuffer create_uniform_buffer(std::size_t size);
void write_uniform_buffer(GLuint buffer, std::size_t offset, std::span<const std::byte> bytes);

}  // namespace vexo::fw::gl
