// One view of the video window, each frame:
//   transport bar → timeline and seek → separator → Space key → the open error, or
//   measure the picture area → the GPU when it can draw the 360 view, the seam measurement,
//   else the processor's picture when the frame or the view changed → warning row →
//   the grid of places or the single picture (with its gestures).
#include "video_view/video_pane.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/keyboard.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/paint.h"
#include "video_model/transport_rules.h"
#include "video_model/view_gestures.h"
#include "video_model/view_label.h"
#include "video_view/pane_textures.h"
#include "video_view/pane_widgets.h"
#include "video_view/place_grid_ui.h"
#include "video_view/transport_bar.h"
#include "video_view/video_timeline.h"
#include "video_view/view_360.h"

namespace vexo {
namespace {

constexpr float kSameAngleDeg = 0.001f;

std::optional<std::size_t> view_index_of(const VideoWindow& window, std::uint64_t view_id) {
  for (std::size_t i = 0; i < window.views.size(); ++i) {
    if (window.views[i].view_id == view_id) return i;
  }
  return std::nullopt;
}

// A view never drawn yet (angles NaN) counts as turned.
bool view_turned(const VideoWindow& window, const VideoView& view) {
  if (!window.spherical) return false;
  const float now[3] = {view.yaw, view.pitch, view.fov};
  for (int i = 0; i < 3; ++i) {
    if (!(std::abs(now[i] - view.rendered_angles[i]) <= kSameAngleDeg)) return true;
  }
  return false;
}

void timeline_and_seek(VideoWindow& window, const Dataset& session, double& cursor,
                       std::uint64_t view_id) {
  const double duration = known_duration(window);
  if (!(duration > 0.0)) return;
  const double shown = timeline_shown_time(window, session, cursor, duration);
  double wanted = shown;
  ImGui::PushID(fmt::format("video_transport{}", view_id).c_str());
  video_timeline(shown, duration, wanted);
  ImGui::PopID();
  seek_video_to(window, cursor, session, shown, wanted, duration);
}

void space_key(VideoWindow& window, const Dataset& session, double& cursor, const ImRect& region) {
  if (fw::text_field_has_focus() || ImGui::GetActiveID() != 0) return;
  if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) ||
      !region.Contains(ImGui::GetIO().MousePos)) {
    return;
  }
  if (fw::context().keyboard.consume_key(fw::Key::Space)) toggle_playback(window, cursor, session);
}

// The single picture of a 360 window on the GPU this frame: tried only with the renderer's
// handles and no places; its cost since the picture area was measured enters `render_ms`.
bool gpu_single(VideoWindow& window, VideoClock::time_point measured_at) {
  if (!window.spherical || !window.places.empty() || !window.render_handles || !window.player)
    return false;
  if (!prepare_gpu_picture(window.gpu_view_state, window.gpu_unavailable, *window.render_handles,
                           *window.player)) {
    return false;
  }
  const float ms =
      std::chrono::duration<float, std::milli>(VideoClock::now() - measured_at).count();
  window.render_ms = window.render_ms == 0.0f ? ms : 0.9f * window.render_ms + 0.1f * ms;
  return true;
}

// The single picture's frame, converted when it changed, the view turned or there is no
// picture yet; a failed conversion keeps the old picture.
void render_single(VideoWindow& window, VideoView& view, bool turned) {
  if (!window.player || !window.player->current) return;
  const FrameSet& set = *window.player->current;
  const bool stale = !view.texture ||
                     !(std::abs(set.time_s - view.view_frame_time_s) <= kSameFrameTimeS) || turned;
  if (!stale) return;
  if (window.spherical) {
    std::optional<RgbaImage> image = render_view_picture(
        window, *window.player, window.seam_correction, view, view.display_size);
    if (!image) return;
    show_picture(view.texture, *image, set.time_s);
  } else {
    // A flat frame is converted into the window's reused buffer: no allocation per frame.
    if (!current_frame_rgba_into(set.frames, window.rgba_scratch)) return;
    show_picture(view.texture, window.rgba_scratch, set.time_s);
  }
  view.view_frame_time_s = set.time_s;
  view.rendered_angles[0] = view.yaw;
  view.rendered_angles[1] = view.pitch;
  view.rendered_angles[2] = view.fov;
}

// The GPU's picture over the whole area, turned like the processor's.
void gpu_picture(VideoWindow& window, VideoView& view, std::size_t view_index, float w, float h) {
  ImGui::InvisibleButton("video_picture", {std::max(w, 1.0f), std::max(h, 1.0f)});
  const ImRect item(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  const ViewGestures gestures = gestures_of_last_item();
  paint_gpu_picture(window.gpu_view_state, window, window.player ? &*window.player : nullptr, view,
                    view_index, item);
  apply_view_gestures(window, view, gestures, item.GetWidth(), view_index);
}

void single_picture(VideoWindow& window, VideoView& view, std::size_t view_index, float w, float h,
                    const std::optional<kelo::video::DecoderStatus>& status) {
  if (!view.texture || !view.texture->texture) {
    picture_placeholder(status);
    return;
  }
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImRect drawn = fitted_picture(*view.texture, ImRect(origin, origin + ImVec2{w, h}));
  ImGui::SetCursorScreenPos({drawn.Min.x, origin.y});
  ImGui::InvisibleButton("video_picture",
                         {std::max(drawn.GetWidth(), 1.0f), std::max(drawn.GetHeight(), 1.0f)});
  const ImRect item(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::GetWindowDrawList()->AddImage(static_cast<ImTextureID>(view.texture->texture.get()),
                                       item.Min, item.Max);
  if (window.spherical) {
    apply_view_gestures(window, view, gestures_of_last_item(), item.GetWidth(), view_index);
  }
}

}  // namespace

VideoPaneAction video_pane_ui(VideoWindow& window, const Dataset& session, double& cursor,
                              std::uint64_t view_id) {
  const std::optional<std::size_t> found = view_index_of(window, view_id);
  if (!found) return VideoPaneAction::None;
  const std::size_t index = *found;
  const ImVec2 region_min = ImGui::GetCursorScreenPos();
  const ImRect region(region_min, region_min + ImGui::GetContentRegionAvail());

  TransportInputs in;
  {
    const VideoView& view = window.views[index];
    in.angles_text = view_angles_text(view);
    in.direction_label = view_direction_label(view);
    in.frame_time_s = view.view_frame_time_s;
  }
  in.was_playing = window.playing;
  in.spherical = window.spherical;
  in.view_index = index;
  in.view_id = view_id;
  if (window.player) in.status = decoder_status(window.player->status);

  VideoPaneAction action = VideoPaneAction::None;
  ImGui::PushID(fmt::format("video_pane{}", view_id).c_str());
  transport_bar(in, window, cursor, session, action);
  timeline_and_seek(window, session, cursor, view_id);
  ImGui::Separator();
  space_key(window, session, cursor, region);

  if (window.open_error) {
    ImGui::PushStyleColor(ImGuiCol_Text, fw::widget_color(fw::current_palette().loss));
    ImGui::TextWrapped("%s", window.open_error->c_str());
    ImGui::PopStyleColor();
    ImGui::PopID();
    return action;
  }

  const ImVec2 avail = ImGui::GetContentRegionAvail();
  VideoView& view = window.views[index];
  view.display_size = {picture_side(avail.x), picture_side(avail.y)};
  const auto measured_at = VideoClock::now();
  const bool turned = view_turned(window, view);
  if (window.places.empty()) window.gpu_view = gpu_single(window, measured_at);
  if (window.spherical) measure_window_seams(window);
  if (window.places.empty() && !window.gpu_view) render_single(window, view, turned);
  if (window.outside_by_s) outside_video_notice(*window.outside_by_s);

  if (!window.places.empty()) {
    place_grid_ui(window, view, index, avail.x, avail.y, turned);
  } else if (window.gpu_view) {
    gpu_picture(window, view, index, avail.x, avail.y);
  } else {
    single_picture(window, view, index, avail.x, avail.y, in.status);
  }
  ImGui::PopID();
  return action;
}

}  // namespace vexo
