/*
 * Prepares what the GPU views need on the processor side, without any GL call. A cube layout or a
 * proxy's frame size becomes a ViewBlock, which the state holds until a different one is stored.
 * globals_block then combines that block with one paint's angles into the floats the shader reads.
 */
#include "video360_gpu/video360_gpu.h"

#include <cmath>

namespace vexo {

ViewBlock view_block_from_layout(const kelo::proj::EacLayout& layout) {
  ViewBlock block;
  block.frame_width = layout.frame_width;
  block.frame_height = layout.frame_height;
  block.side = layout.side;
  block.step = layout.step;
  block.start = layout.start;
  // Centres the face band vertically: height 1080 and side 960 give 60. The test comes first
  // because the unsigned subtraction would wrap for a frame lower than the side.
  block.top = layout.frame_height < layout.side ? 0 : (layout.frame_height - layout.side) / 2;
  for (std::size_t i = 0; i < block.faces.size(); ++i) {
    const auto& face = layout.faces[i];
    block.faces[i] =
        ViewBlockFace{face.forward, face.right, face.down, static_cast<std::uint32_t>(face.track),
                      static_cast<std::uint32_t>(face.column)};
  }
  block.mode = 0;
  return block;
}

ViewBlock view_block_for_proxy(std::uint32_t frame_width, std::uint32_t frame_height) {
  ViewBlock block;
  block.frame_width = frame_width;
  block.frame_height = frame_height;
  block.mode = 1;
  return block;
}

void store_view_block(Video360GpuState& state, const ViewBlock& block) {
  if (state.view_block.mode != 2 && state.view_block == block) return;
  state.view_block = block;
}

bool gpu_view_ready(const Video360GpuState& state) {
  return state.luma != 0 && state.chroma != 0 && state.view_block.mode != 2;
}

std::array<float, 88> globals_block(const Video360GpuState& state, const Paint360& paint) {
  const Quat v = view_quaternion(paint.yaw * kViewDegToRad, paint.pitch * kViewDegToRad, 0.0f);
  // The orientation stands on the left, so the view's own turn acts first, as in view_rotation.
  const Quat q = quat_mul(paint.orientation, v);
  const ViewBlock& b = state.view_block;
  std::array<float, 88> out{};
  out[0] = q.x;
  out[1] = q.y;
  out[2] = q.z;
  out[3] = q.w;
  out[4] = std::tan(paint.fov * kViewDegToRad * 0.5f);
  out[5] = paint.aspect;
  out[6] = b.mode == 1 ? 1.0f : 0.0f;
  out[7] = state.srgb_target ? 1.0f : 0.0f;
  out[8] = static_cast<float>(b.side);
  out[9] = static_cast<float>(b.step);
  out[10] = static_cast<float>(b.start);
  out[11] = static_cast<float>(b.top);
  out[12] = static_cast<float>(b.frame_width);
  out[13] = static_cast<float>(b.frame_height);
  for (std::size_t i = 0; i < b.faces.size(); ++i) {
    const ViewBlockFace& face = b.faces[i];
    // Each face takes three vec4 after the 16 leading floats, so face 2 starts at 40 and face 5
    // ends at 88. Track and column use the fourth component of the first two vectors, which
    // directions leave free.
    float* f = out.data() + 16 + 12 * i;
    for (std::size_t k = 0; k < 3; ++k) {
      f[k] = face.forward[k];
      f[4 + k] = face.right[k];
      f[8 + k] = face.down[k];
    }
    f[3] = static_cast<float>(face.track);
    f[7] = static_cast<float>(face.column);
  }
  return out;
}

}  // namespace vexo
