/*
 * Prepares and draws 360 pictures along two paths. On the GPU path, the pipeline is made once, the
 * current frames are uploaded under its lock, and a queued callback paints them later. On the
 * processor path, the view's angles, the window's orientation and the seam input are gathered into
 * one set of parameters and rendered to an image. Seam offsets measured from a cube video are kept
 * in the window, where the processor path can pick them up in the same frame if the measurement
 * runs first.
 */
#include "video_view/view_360.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "VexoFramework/gl/paint_callback.h"
#include "kelo-gpmf/series.h"
#include "stitch/stitch.h"
#include "video360_gpu/video360_gpu.h"
#include "video_model/track_need.h"

namespace vexo {
namespace {

// Relies on `gpu_can_draw` having passed: a proxy player needs a first frame to read the size
// from, any other player needs its cube layout.
ViewBlock view_block_of(const VideoPlayer& player) {
  if (player.proxy_360) {
    const kelo::video::Nv12Frame& first = player.current->frames.front();
    return view_block_for_proxy(first.width, first.height);
  }
  return view_block_from_layout(*player.eac_layout);
}

// The profile in force at a frame, when the camera recorded a non-empty one.
std::optional<SeamProfile> profile_at(const VideoPlayer& player, double time_s) {
  const std::vector<std::uint8_t>* bytes = kelo::gpmf::timed_entry_at(player.timed_entries, time_s);
  if (!bytes || bytes->empty()) return std::nullopt;
  return SeamProfile{*bytes, player.layout_scale};
}

}  // namespace

// A cube layout is enough even before a frame is decoded, whereas a proxy must have a frame
// because its size comes from there.
bool gpu_can_draw(const VideoPlayer& player) {
  if (player.proxy_360) return player.current && !player.current->frames.empty();
  return player.eac_layout.has_value();
}

bool prepare_gpu_picture(std::shared_ptr<Video360Gpu>& state, bool& unavailable,
                         const fw::RenderHandles& handles, const VideoPlayer& player) {
  // A player that cannot be drawn yet leaves `unavailable` untouched, so later frames may still
  // try.
  if (unavailable || !gpu_can_draw(player)) return false;
  if (!state) {
    auto created = create_360_pipeline(handles);
    if (!created) {
      // A pipeline that cannot be built now will not build next frame either: the
      // processor draws this window from now on.
      unavailable = true;
      return false;
    }
    state = std::move(created).value();
  }
  // For a cube video nothing has looked at the frames so far, and the upload below dereferences
  // them. The pipeline may therefore exist before the first frame arrives.
  if (!player.current || player.current->frames.empty()) return false;
  // Held over the block, the upload and the final check, so that another holder of the mutex
  // cannot meet a new view block with old textures.
  const std::lock_guard lock(state->mutex);
  store_view_block(state->state, view_block_of(player));
  upload_nv12_textures(state->state, player.current->frames, player.current->time_s);
  return gpu_view_ready(state->state);
}

void measure_window_seams(VideoWindow& window) {
  if (any_seam_present(window.seam_correction) || window.seam_measurements >= kSeamAttempts) return;
  const VideoPlayer* player = window.player ? &*window.player : nullptr;
  if (!player || !player->eac_layout || !player->current) return;
  const std::optional<SeamProfile> profile = profile_at(*player, player->current->time_s);
  // Leaves before the counter is raised: a frame without a profile does not use up one of the
  // tries.
  if (!profile) return;
  const SeamOffsets found = stitch_cube_face_seams(*player->eac_layout, player->current->frames,
                                                   profile->bytes, profile->scale);
  // Counted whether or not a seam was found, which bounds the work on a video that never shows
  // one: at 19 one more measurement is made, at 20 none.
  ++window.seam_measurements;
  if (any_seam_present(found)) window.seam_correction = found;
}

std::optional<StitchInput> stitch_input_at(const SeamOffsets& offsets, const VideoPlayer& player,
                                           double time_s) {
  if (!any_seam_present(offsets)) return std::nullopt;
  const std::optional<SeamProfile> profile = profile_at(player, time_s);
  if (!profile) return std::nullopt;
  return StitchInput{offsets, *profile};
}

std::optional<RgbaImage> render_view_picture(VideoWindow& window, const VideoPlayer& player,
                                             const SeamOffsets& offsets, const VideoView& view,
                                             PixelSize size) {
  if (!player.current) return std::nullopt;
  const FrameSet& set = *player.current;
  View360Params params;
  params.angles = ViewAngles{view.yaw, view.pitch, view.fov};
  params.width = size.width;
  params.height = size.height;
  // The profile is looked up at the time of the frame being drawn, not at the session cursor.
  // Without offsets or a profile the field stays empty.
  params.stitch = stitch_input_at(offsets, player, set.time_s);
  params.orientation = view_orientation(window, &player);
  return current_frame_rgba(window.frame_scratch, set.frames, player.eac_layout, player.proxy_360,
                            window.spherical, params);
}

void paint_gpu_picture(const std::shared_ptr<Video360Gpu>& state, const VideoWindow& window,
                       const VideoPlayer* player, const VideoView& view, std::size_t view_index,
                       const ImRect& rect) {
  Paint360 paint;
  paint.gpu = state;
  paint.orientation = view_orientation(window, player).value_or(Quat{});
  // Views past the last slot share it, which keeps the index within range.
  paint.slot = std::min<std::size_t>(view_index, kGpuViewSlots - 1);
  paint.yaw = view.yaw;
  paint.pitch = view.pitch;
  paint.fov = view.fov;
  // Height over width: an area of 1600 by 900 gives 0.5625. The lower bound on the width avoids a
  // division by zero.
  paint.aspect = rect.GetHeight() / std::max(rect.GetWidth(), 1.0f);
  // The painting happens after this function has returned, so the callback owns its `paint` and
  // captures no reference to the window or the view.
  fw::add_paint_callback(*ImGui::GetWindowDrawList(), rect.Min, rect.Max,
                         [paint = std::move(paint)] {
                           prepare_360_paint(paint);
                           paint_360_view(paint);
                         });
}

}  // namespace vexo
