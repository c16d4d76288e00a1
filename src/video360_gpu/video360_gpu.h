#pragma once
// 360 views drawn on the GPU: the decoded NV12 frames of an instant as two texture arrays
// (layer k = track k), one program "video360" whose fragment shader computes every pixel of
// a view's rectangle from the cube faces or the dual fisheye, and 16 uniform slots, one per
// view. Everything here runs on the UI thread, which owns the one GL context; the state is
// still shared behind its mutex between the pane and the draw callbacks it queues.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "VexoFramework/gl/render_handles.h"
#include "base/result.h"
#include "kelo-proj/eac.h"
#include "kelo-video/nv12.h"
#include "video360/view_math.h"

namespace vexo {

inline constexpr std::size_t kGpuViewSlots = 16;

// The layout data of the frame shown. Mode 2: none yet; 0: cube frame; 1: dual fisheye
// (only the frame size set).
struct ViewBlockFace {
  Vec3 forward{}, right{}, down{};
  std::uint32_t track = 0;
  std::uint32_t column = 0;
  bool operator==(const ViewBlockFace&) const = default;
};
struct ViewBlock {
  std::uint32_t frame_width = 0, frame_height = 0;
  std::uint32_t side = 0, step = 0, start = 0, top = 0;
  std::array<ViewBlockFace, 6> faces{};
  std::uint8_t mode = 2;
  bool operator==(const ViewBlock&) const = default;
};

ViewBlock view_block_from_layout(const kelo::proj::EacLayout& layout);
ViewBlock view_block_for_proxy(std::uint32_t frame_width, std::uint32_t frame_height);

// GL object names; 0 is none.
struct GpuSlot {
  std::uint32_t uniform_buffer = 0;
  bool bound = false;  // the slot's "bind group": its buffer exists and is filled once
};

struct Video360GpuState {
  std::array<GpuSlot, kGpuViewSlots> slots{};
  std::uint32_t luma = 0;    // "video360_luma", R8, 2 layers
  std::uint32_t chroma = 0;  // "video360_chroma", RG8, 2 layers
  std::optional<std::array<std::uint32_t, 2>> texture_size;
  std::uint32_t program = 0;  // "video360"
  std::uint32_t vertex_array = 0;
  std::uint32_t sampler = 0;  // "video360_samp"
  double last_upload_time = std::numeric_limits<double>::quiet_NaN();
  ViewBlock view_block;
  bool srgb_target = false;
};

// One per window and one per compared-lap lane. Its GL objects are released with it, on
// the thread that drops the last reference, which must hold the GL context (the UI thread).
struct Video360Gpu {
  std::mutex mutex;
  Video360GpuState state;
  ~Video360Gpu();
};

// The callback's data for one view rectangle and frame.
struct Paint360 {
  std::shared_ptr<Video360Gpu> gpu;
  Quat orientation;  // identity without one
  std::uint64_t slot = 0;
  float yaw = 0, pitch = 0, fov = 100;  // degrees
  float aspect = 1;                     // rectangle height / max(width, 1)
};

// The program, its sampler and empty slots; needs the GL context current.
Result<std::shared_ptr<Video360Gpu>> create_360_pipeline(const fw::RenderHandles& handles);

// Replaces the held view block unless an equal one of a known mode is held.
void store_view_block(Video360GpuState& state, const ViewBlock& block);

// (Re)creates the textures on a size change and uploads the frames once per frame time.
// The caller holds the state's mutex.
void upload_nv12_textures(Video360GpuState& state,
                          const std::vector<kelo::video::Nv12Frame>& frames, double time_s);

// Whether the state holds frame textures and a view block.
bool gpu_view_ready(const Video360GpuState& state);

// The 88 floats of the 352-byte std140 block of a view (every member a vec4).
std::array<float, 88> globals_block(const Video360GpuState& state, const Paint360& paint);

// The callback's two steps, run together inside the draw callback with the viewport and
// scissor already set to the rectangle.
void prepare_360_paint(const Paint360& paint);
void paint_360_view(const Paint360& paint);

}  // namespace vexo
