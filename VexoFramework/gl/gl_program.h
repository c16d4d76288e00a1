#pragma once
// A shader program from the sources of its vertex and fragment stages. A stage that does not
// compile, or a program that does not link, fails with the driver's info log.

#include <string_view>

#include "VexoFramework/gl/gl_object.h"
#include "base/result.h"

namespace vexo::fw::gl {

Result<GlProgram> link_program(std::string_view vertex_source, std::string_view fragment_source);

}  // namespace vexo::fw::gl
