// The GL side of the 360 views: program, textures, slots and the draw.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <span>

#include "VexoFramework/gl/gl_label.h"
#include "VexoFramework/gl/gl_object.h"
#include "VexoFramework/gl/gl_program.h"
#include "VexoFramework/gl/gl_texture_array.h"
#include "VexoFramework/gl/gl_uniform_buffer.h"
#include "video360_gpu/video360_gpu.h"
#include "video360_gpu/video360_shader.h"

namespace vexo {
namespace {

namespace gl = fw::gl;

// Sixteen leading floats plus six faces of twelve make 88, which equals the 22 vec4 of the
// shader's Globals block. A new member has to be added here, in globals_block and in the GLSL
// block together.
constexpr std::size_t kGlobalsBytes = 88 * sizeof(float);
static_assert(kGlobalsBytes == 352);

constexpr gl::TextureArrayFormat kLumaFormat{GL_R8, GL_RED, GL_UNSIGNED_BYTE};
constexpr gl::TextureArrayFormat kChromaFormat{GL_RG8, GL_RG, GL_UNSIGNED_BYTE};

// The state holds bare GL names, so each is wrapped for a moment to delete the buffer. The fresh
// GpuSlot clears `bound`, which makes prepare_360_paint create a new buffer the next time the slot
// is used.
void empty_slots(Video360GpuState& state) {
  for (GpuSlot& slot : state.slots) {
    gl::GlBuffer(slot.uniform_buffer).reset();
    slot = GpuSlot{};
  }
}

// Slot numbers of 16 and above share slot 15, which keeps the index inside the array.
std::size_t slot_of(const Paint360& paint) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(paint.slot, kGpuViewSlots - 1));
}

// NV12 is a full-size luma plane followed by interleaved chroma at half size each way, hence 3/2
// bytes per pixel: 1920 × 1080 needs 3110400. The width is widened first so that the product is
// not computed in 32 bits.
bool frame_fits(const kelo::video::Nv12Frame& frame, std::uint32_t width, std::uint32_t height) {
  return frame.width == width && frame.height == height &&
         frame.data.size() >= static_cast<std::size_t>(width) * height * 3 / 2;
}

// Reads both planes without checking the size, so frame_fits must have accepted the frame first.
// The chroma plane starts right after the w × h luma bytes, and one of its texels is a Cb, Cr byte
// pair.
void upload_layer(const Video360GpuState& state, const kelo::video::Nv12Frame& frame,
                  std::uint32_t layer) {
  const std::uint32_t w = frame.width;
  const std::uint32_t h = frame.height;
  const std::uint8_t* bytes = frame.data.data();
  gl::upload_texture_layer(state.luma, layer, w, h, kLumaFormat, bytes);
  gl::upload_texture_layer(state.chroma, layer, w / 2, h / 2, kChromaFormat,
                           bytes + static_cast<std::size_t>(w) * h);
}

}  // namespace

// Runs once the last shared owner is gone, so the mutex is not taken. The deletions still need the
// GL context current on this thread.
Video360Gpu::~Video360Gpu() {
  empty_slots(state);
  gl::GlTexture(state.luma).reset();
  gl::GlTexture(state.chroma).reset();
  gl::GlProgram(state.program).reset();
  gl::GlVertexArray(state.vertex_array).reset();
  gl::GlSampler(state.sampler).reset();
}

Result<std::shared_ptr<Video360Gpu>> create_360_pipeline(const fw::RenderHandles& handles) {
  auto program = gl::link_program(kVideo360VertexSource, kVideo360FragmentSource);
  if (!program) return std::move(program).take_error();
  const GLuint p = program->get();
  gl::label_object(GL_PROGRAM, p, "video360");
  // GLSL 330 has no binding qualifiers: the block and the samplers are bound here once.
  glUniformBlockBinding(p, glGetUniformBlockIndex(p, "Globals"), 0);
  // glUniform1i writes to the program in use, so p is made current for the two calls and the
  // earlier program is put back. Units 0 and 1 must agree with those paint_360_view binds.
  GLint previous = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
  glUseProgram(p);
  glUniform1i(glGetUniformLocation(p, "luma_tex"), 0);
  glUniform1i(glGetUniformLocation(p, "chroma_tex"), 1);
  glUseProgram(static_cast<GLuint>(previous));

  GLuint name = 0;
  glGenVertexArrays(1, &name);
  gl::GlVertexArray vertex_array(name);
  glGenSamplers(1, &name);
  gl::GlSampler sampler(name);
  glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, 0.0f);
  glSamplerParameterf(name, GL_TEXTURE_MAX_LOD, 32.0f);
  // Filtering at the frame's border repeats the edge texel instead of blending in the opposite
  // side.
  glSamplerParameteri(name, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(name, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(name, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  gl::label_object(GL_SAMPLER, name, "video360_samp");

  // Ownership moves from the wrappers to the state only now that every object has been made. The
  // textures are still 0 and the view block is in mode 2, so painting does nothing until frames
  // are uploaded and a block is stored.
  auto gpu = std::make_shared<Video360Gpu>();
  gpu->state.program = program->release();
  gpu->state.vertex_array = vertex_array.release();
  gpu->state.sampler = sampler.release();
  gpu->state.srgb_target = handles.srgb_target;
  return gpu;
}

void upload_nv12_textures(Video360GpuState& state,
                          const std::vector<kelo::video::Nv12Frame>& frames, double time_s) {
  // The first frame with content decides the texture size. Returning when there is none also
  // covers an empty vector, so frames[0] below exists.
  const auto first = std::find_if(frames.begin(), frames.end(),
                                  [](const auto& f) { return f.width > 0 && !f.data.empty(); });
  if (first == frames.end()) return;
  const std::uint32_t w = first->width;
  const std::uint32_t h = first->height;
  const std::array<std::uint32_t, 2> size{w, h};
  if (state.luma == 0 || state.texture_size != size) {
    // An odd size has no exact half-size chroma plane. Textures already held then stay as they
    // are, and frame_fits turns away the frames of the new size.
    if (w >= 2 && h >= 2 && w % 2 == 0 && h % 2 == 0) {
      gl::GlTexture luma = gl::create_texture_array(w, h, 2, kLumaFormat);
      gl::GlTexture chroma = gl::create_texture_array(w / 2, h / 2, 2, kChromaFormat);
      // The old pair is deleted only after both new textures exist, so a failed creation leaves
      // the state with a matching pair.
      if (luma && chroma) {
        gl::label_object(GL_TEXTURE, luma.get(), "video360_luma");
        gl::label_object(GL_TEXTURE, chroma.get(), "video360_chroma");
        gl::GlTexture(state.luma).reset();
        gl::GlTexture(state.chroma).reset();
        state.luma = luma.release();
        state.chroma = chroma.release();
        state.texture_size = size;
        empty_slots(state);
        state.last_upload_time = std::numeric_limits<double>::quiet_NaN();
      }
    }
    if (state.luma == 0) return;
  }
  // NaN never equals: the first frame after a (re)creation is always written.
  if (time_s == state.last_upload_time || state.luma == 0 || state.chroma == 0) return;
  const auto [tw, th] = *state.texture_size;
  // The frame index is the track and so the texture layer. A frame of another size, or with too
  // few bytes, is skipped, and its layer keeps what it held.
  if (frame_fits(frames[0], tw, th)) upload_layer(state, frames[0], 0);
  if (frames.size() > 1 && frame_fits(frames[1], tw, th)) upload_layer(state, frames[1], 1);
  state.last_upload_time = time_s;
}

// Fills the uniform slot that paint_360_view draws from, so it has to run first for the same
// paint. Without textures or a view block it returns early, and a slot not yet bound then draws
// nothing.
void prepare_360_paint(const Paint360& paint) {
  if (!paint.gpu) return;
  std::lock_guard lock(paint.gpu->mutex);
  Video360GpuState& state = paint.gpu->state;
  if (state.luma == 0 || state.chroma == 0 || state.view_block.mode == 2) return;
  GpuSlot& slot = state.slots[slot_of(paint)];
  // The buffer is made once per slot and afterwards only rewritten, so views in different slots do
  // not overwrite each other's values.
  if (!slot.bound) {
    gl::GlBuffer buffer = gl::create_uniform_buffer(kGlobalsBytes);
    gl::label_object(GL_BUFFER, buffer.get(), "video360_uniform");
    slot.uniform_buffer = buffer.release();
    slot.bound = true;
  }
  const std::array<float, 88> block = globals_block(state, paint);
  gl::write_uniform_buffer(slot.uniform_buffer, 0, std::as_bytes(std::span(block)));
}

void paint_360_view(const Paint360& paint) {
  if (!paint.gpu) return;
  std::lock_guard lock(paint.gpu->mutex);
  const Video360GpuState& state = paint.gpu->state;
  const GpuSlot& slot = state.slots[slot_of(paint)];
  if (!slot.bound) return;
  glUseProgram(state.program);
  glBindVertexArray(state.vertex_array);
  // Unit 1 is bound before unit 0, which leaves unit 0 active for the cleanup after the draw.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, state.chroma);
  glBindSampler(1, state.sampler);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, state.luma);
  glBindSampler(0, state.sampler);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, slot.uniform_buffer);
  // The renderer that drew before may have left any of these on. The triangle runs clockwise,
  // which GL's default front-face rule treats as back-facing, so culling could drop it entirely.
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // There are no vertex attributes: the vertex shader derives the corners from gl_VertexID. A core
  // profile still requires the vertex array bound above.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Leave no binding of ours behind for the renderer that draws next.
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
  // Unit 0 is still the active one here, so luma is released first, then chroma on unit 1, and
  // unit 0 ends up active again.
  glBindSampler(0, 0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  glActiveTexture(GL_TEXTURE1);
  glBindSampler(1, 0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace vexo
