/*
 * Decides which of the two picture tracks must be decoded for the open views, and passes the
 * choice to all players. update_track_need works out the orientation, gathers the views' needs and
 * lets apply_track_need add a track at once but drop one only after a delay.
 */
#include "video_model/track_need.h"

namespace vexo {
namespace {

void set_player_masks(VideoWindow& window, VideoInstant now) {
  const auto [first, second] = window.track_mask;
  if (window.player) set_track_mask(*window.player, first, second, now);
  for (VideoPlace& place : window.places) {
    if (place.player) set_track_mask(*place.player, first, second, now);
  }
}

}  // namespace

std::optional<Quat> view_orientation(const VideoWindow& window, const VideoPlayer* player) {
  std::optional<Vec3> gravity;
  // Without levelling, a player or a valid gravity reading, the orientation comes from the mount
  // angles alone.
  if (video_level(window.settings) && player && player->gravity.valid) {
    const auto& g = player->gravity.mean;
    gravity = Vec3{g[0], g[1], g[2]};
  }
  return mount_level_orientation(video_mount_deg(window.settings), gravity);
}

std::array<bool, 2> views_track_need(const VideoWindow& window,
                                     const kelo::video::EacLayout& layout,
                                     const std::optional<Quat>& orientation) {
  std::array<bool, 2> need{false, false};
  for (const VideoView& view : window.views) {
    const std::array<bool, 2> one =
        tracks_for_view(layout, ViewAngles{view.yaw, view.pitch, view.fov}, view.display_size.width,
                        view.display_size.height, orientation);
    // One view needing a track is enough to keep it for all.
    need[0] = need[0] || one[0];
    need[1] = need[1] || one[1];
  }
  return need;
}

void apply_track_need(VideoWindow& window, std::array<bool, 2> need, VideoInstant now) {
  // Each change of need restarts the drop delay, so a view moving back and forth does not keep
  // stopping a track.
  if (need != window.track_need || !window.track_need_since) {
    window.track_need = need;
    window.track_need_since = now;
  }
  if (need == window.track_mask) return;
  const bool adds = (need[0] && !window.track_mask[0]) || (need[1] && !window.track_mask[1]);
  // Going from both tracks to the first alone waits. Going from the first to the second applies at
  // once, since a missing track would leave a hole in the view.
  if (!adds && now - *window.track_need_since < kTrackDropDelay) return;
  window.track_mask = need;
  set_player_masks(window, now);
}

void update_track_need(VideoWindow& window, VideoInstant now) {
  // With no views the need would be empty, so the masks are left as they are.
  if (!window.player || !window.player->eac_layout || window.views.empty()) return;
  const std::optional<Quat> orientation = view_orientation(window, &*window.player);
  apply_track_need(window, views_track_need(window, *window.player->eac_layout, orientation), now);
}

}  // namespace vexo
