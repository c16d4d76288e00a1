#pragma once
// The steps the single picture and the compared places share for a 360 video: whether the
// GPU draws it this frame (its state made on first use, the frame uploaded), the seam
// measurement of a cube video, the processor rendering of a view and the draw callback that
// paints one on the GPU.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <memory>
#include <optional>

#include "VexoFramework/gl/render_handles.h"
#include "video360/view_math.h"
#include "video_model/video_window.h"

namespace vexo {

// A player the GPU can draw: light-proxy frames with at least one frame, or a cube layout.
bool gpu_can_draw(const VideoPlayer& player);

// Creates `state` when absent (a failed creation sets `unavailable`, which stops further
// tries), then stores the frame's view block and uploads the current frames under the
// state's lock. True when the state holds textures and a view block.
bool prepare_gpu_picture(std::shared_ptr<Video360Gpu>& state, bool& unavailable,
                         const fw::RenderHandles& handles, const VideoPlayer& player);

// The window's own seam measurement, up to `kSeamAttempts` frames that carry a profile,
// until one finds a seam.
inline constexpr std::uint32_t kSeamAttempts = 20;
void measure_window_seams(VideoWindow& window);

// The seam input of a frame: the measured offsets with the profile in force at `time_s`,
// when both exist.
std::optional<StitchInput> stitch_input_at(const SeamOffsets& offsets, const VideoPlayer& player,
                                           double time_s);

// The view of `player`'s current frames at `size`, rendered on the processor into the
// window's shared ray tables; nothing without a frame.
std::optional<RgbaImage> render_view_picture(VideoWindow& window, const VideoPlayer& player,
                                             const SeamOffsets& offsets, const VideoView& view,
                                             PixelSize size);

// Queues the GPU painting of `view` over `rect`.
void paint_gpu_picture(const std::shared_ptr<Video360Gpu>& state, const VideoWindow& window,
                       const VideoPlayer* player, const VideoView& view, std::size_t view_index,
                       const ImRect& rect);

}  // namespace vexo
