#pragma once
// Owners of GL object names: each deletes its name with the matching glDelete call when it
// goes, so a failed setup half-way never leaks what it already made. They must go while the
// context that made them is current.

#include <epoxy/gl.h>

#include <utility>

namespace vexo::fw::gl {

template <void (*Delete)(GLuint)>
class GlName {
 public:
  GlName() = default;
  explicit GlName(GLuint name) : name_(name) {}
  GlName(GlName&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
  GlName& operator=(GlName&& other) noexcept {
    if (this != &other) reset(std::exchange(other.name_, 0));
    return *this;
  }
  GlName(const GlName&) = delete;
  GlName& operator=(const GlName&) = delete;
  ~GlName() { reset(); }

  GLuint get() const { return name_; }
  explicit operator bool() const { return name_ != 0; }
  // Hands the name to a record that deletes it itself.
  GLuint release() { return std::exchange(name_, 0); }
  void reset(GLuint name = 0) {
    if (name_ != 0) Delete(name_);
    name_ = name;
  }

 private:
  GLuint name_ = 0;
};

// The single-name deleters the owners use (GL's own take counts and arrays).
void delete_texture(GLuint name);
void delete_buffer(GLuint name);
void delete_framebuffer(GLuint name);
void delete_sampler(GLuint name);
void delete_vertex_array(GLuint name);
void delete_program(GLuint name);
void delete_shader(GLuint name);

using GlTexture = GlName<delete_texture>;
using GlBuffer = GlName<delete_buffer>;
using GlFramebuffer = GlName<delete_framebuffer>;
using GlSampler = GlName<delete_sampler>;
using GlVertexArray = GlName<delete_vertex_array>;
using GlProgram = GlName<delete_program>;
using GlShader = GlName<delete_shader>;

}  // namespace vexo::fw::gl
