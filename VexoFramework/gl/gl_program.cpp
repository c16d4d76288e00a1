/*
 * Builds a program by compiling the vertex stage, then the fragment stage, then linking the two.
 * Each GL name sits in an owner from the moment it is made, so an early error return deletes what
 * exists so far. The info log is read into the error text before that return, while the failed
 * object is still alive.
 */
#include "VexoFramework/gl/gl_program.h"

#include <algorithm>
#include <string>

namespace vexo::fw::gl {
namespace {

std::string shader_log(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // GL's length counts the terminating null, which the resize below cuts off; a length of 0 leaves
  // one null byte here and so ends as an empty string.
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  return log;
}

std::string program_log(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  return log;
}

Result<GlShader> compile_stage(GLenum stage, std::string_view source, const char* stage_name) {
  GlShader shader(glCreateShader(stage));
  if (!shader) return Err(std::string("glCreateShader failed for the ") + stage_name);
  const char* text = source.data();
  const auto length = static_cast<GLint>(source.size());
  // The explicit length lets the source be a view without a terminating null.
  glShaderSource(shader.get(), 1, &text, &length);
  glCompileShader(shader.get());
  GLint ok = GL_FALSE;
  glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    return Err(std::string("The ") + stage_name + " does not compile: " + shader_log(shader.get()));
  }
  return shader;
}

}  // namespace

Result<GlProgram> link_program(std::string_view vertex_source, std::string_view fragment_source) {
  auto vertex = compile_stage(GL_VERTEX_SHADER, vertex_source, "vertex shader");
  if (!vertex) return std::move(vertex).take_error();
  auto fragment = compile_stage(GL_FRAGMENT_SHADER, fragment_source, "fragment shader");
  if (!fragment) return std::move(fragment).take_error();
  GlProgram program(glCreateProgram());
  if (!program) return Err(std::string("glCreateProgram failed"));
  glAttachShader(program.get(), vertex->get());
  glAttachShader(program.get(), fragment->get());
  glLinkProgram(program.get());
  // The linked program keeps its code; the stages go with their owners.
  glDetachShader(program.get(), vertex->get());
  glDetachShader(program.get(), fragment->get());
  GLint ok = GL_FALSE;
  glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
  // Stages that compile on their own can still fail here, for instance when a fragment input has
  // no matching vertex output.
  if (ok != GL_TRUE) {
    return Err("The shader program does not link: " + program_log(program.get()));
  }
  return program;
}

}  // namespace vexo::fw::gl
