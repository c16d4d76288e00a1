/*
 * Prepares the circuit miniature: it thins the track, fits it into a rectangle, places the window
 * and times its revealed frame. The thinned track is rebuilt only when its key changes.
 * MinimapState links one frame to the next: note_minimap_shown stores the rectangle and corner
 * offset that minimap_position reads later, and refreshes the reveal time that tick_minimap_reveal
 * counts from. The caller passes in the current time, so no function here reads the clock.
 */
#include "map_model/minimap_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexo {

std::vector<LatLon> thin_minimap_track(const std::vector<LatLon>& points) {
  const std::size_t n = points.size();
  if (n <= kMinimapMaxPoints) return points;
  // Above the limit the step exceeds 1, so no index repeats. For 4000 points it is about 2.001:
  // the loop ends at index 3997 and the last point, 3999, is added after it.
  const double step = static_cast<double>(n) / static_cast<double>(kMinimapMaxPoints - 1);
  std::vector<LatLon> out;
  out.reserve(kMinimapMaxPoints);
  for (std::size_t k = 0; k + 1 < kMinimapMaxPoints; ++k) {
    const auto i = static_cast<std::size_t>(static_cast<double>(k) * step);
    out.push_back(points[std::min(i, n - 1)]);
  }
  out.push_back(points.back());
  return out;
}

MinimapTrackKey minimap_track_key(const Dataset& session, const std::string& lat_name,
                                  const std::string& lng_name) {
  return {session.source, session.time.size(), lat_name, lng_name, session.data_version};
}

bool refresh_minimap_track(MinimapState& state, const Dataset* session, const std::string& lat_name,
                           const std::string& lng_name) {
  return refresh_minimap_track(
      state, session, lat_name, lng_name,
      [](const Dataset& ds, const std::string& lat, const std::string& lng) {
        return build_map_track(ds, lat, lng, std::nullopt).latlon;
      });
}

bool refresh_minimap_track(MinimapState& state, const Dataset* session, const std::string& lat_name,
                           const std::string& lng_name, const MinimapTrackBuilder& build) {
  if (!session) return false;
  MinimapTrackKey key = minimap_track_key(*session, lat_name, lng_name);
  if (state.track_key == key) return false;
  // The key is stored only after the build returns, so a build that throws is tried again on the
  // next call. An empty result is stored with its key and not rebuilt until the key changes.
  state.track = thin_minimap_track(build(*session, lat_name, lng_name));
  state.track_key = std::move(key);
  return true;
}

std::optional<MinimapProjection> minimap_projection(const std::vector<LatLon>& track,
                                                    const CornerRect& area) {
  if (track.empty()) return std::nullopt;
  double lat_lo = track.front()[0], lat_hi = lat_lo;
  double lon_lo = track.front()[1], lon_hi = lon_lo;
  for (const LatLon& p : track) {
    lat_lo = std::min(lat_lo, p[0]);
    lat_hi = std::max(lat_hi, p[0]);
    lon_lo = std::min(lon_lo, p[1]);
    lon_hi = std::max(lon_hi, p[1]);
  }
  constexpr double kInset = 8.0;
  const double x0 = area[0] + kInset, y0 = area[1] + kInset;
  const double x1 = area[2] - kInset, y1 = area[3] - kInset;
  MinimapProjection p;
  p.mid_lat = (lat_lo + lat_hi) * 0.5;
  p.mid_lon = (lon_lo + lon_hi) * 0.5;
  // A degree of longitude shrinks with the cosine of the latitude, to half at 60 degrees. The
  // floor keeps the scale usable at the poles.
  p.k = std::max(std::cos(p.mid_lat * std::numbers::pi / 180.0), 0.000001);
  // The smaller scale serves both axes, so the shape is kept and fits. Around 60 degrees, a track
  // 0.02 degrees of longitude by 0.01 of latitude in a 200 by 100 space gives 20000 and 10000;
  // 10000 is taken. A track of one point gets a huge scale but still lands on the centre, its
  // offset being zero.
  const double sx = (x1 - x0) / std::max((lon_hi - lon_lo) * p.k, 1e-9);
  const double sy = (y1 - y0) / std::max(lat_hi - lat_lo, 1e-9);
  p.s = std::min(sx, sy);
  p.centre_x = (x0 + x1) * 0.5;
  p.centre_y = (y0 + y1) * 0.5;
  return p;
}

std::array<float, 2> minimap_project(const MinimapProjection& p, double lat, double lon) {
  const double x = p.centre_x + (lon * p.k - p.mid_lon * p.k) * p.s;
  // Subtracted because screen y grows downwards while latitude grows northwards.
  const double y = p.centre_y - (lat - p.mid_lat) * p.s;
  return {static_cast<float>(x), static_cast<float>(y)};
}

CornerRect minimap_default_rect(const CornerRect& area, const std::optional<CornerRect>& pending) {
  const float room_w = area[2] - area[0] - 2.0f * kMinimapCornerGap;
  const float room_h = area[3] - area[1] - 2.0f * kMinimapCornerGap;
  float w = 0.0f, h = 0.0f;
  if (pending) {
    // The minimum is applied last, so it wins over the room: an area 90 wide leaves 66, yet the
    // window gets 80.
    w = std::max(std::min((*pending)[2] - (*pending)[0], room_w), kMinimapMinWidth);
    h = std::max(std::min((*pending)[3] - (*pending)[1], room_h), kMinimapMinHeight);
  } else {
    // Here the room is raised to the minimum first, then capped at the default: 776 becomes 220,
    // and 66 becomes 80.
    w = std::min(std::max(room_w, kMinimapMinWidth), kMinimapDefaultWidth);
    h = std::min(std::max(room_h, kMinimapMinHeight), kMinimapDefaultHeight);
  }
  const float right = area[2] - kMinimapCornerGap;
  const float bottom = area[3] - kMinimapCornerGap;
  return {right - w, bottom - h, right, bottom};
}

std::array<float, 2> minimap_position(const CornerRect& area, const MinimapState& state) {
  const std::array<float, 2> offset =
      state.corner_offset.value_or(std::array{kMinimapCornerGap, kMinimapCornerGap});
  float w = kMinimapDefaultWidth, h = kMinimapDefaultHeight;
  if (state.last_rect) {
    w = (*state.last_rect)[2] - (*state.last_rect)[0];
    h = (*state.last_rect)[3] - (*state.last_rect)[1];
  }
  // With the area's right edge at 1000, an offset of 12 and a width of 220, x is 768. When the
  // area is too small for that, its top-left wins.
  return {std::max(area[2] - offset[0] - w, area[0]), std::max(area[3] - offset[1] - h, area[1])};
}

std::array<float, 2> minimap_corner_offset(const CornerRect& area, const CornerRect& window) {
  // A window reaching past the area's edge is recorded as touching it.
  return {std::max(area[2] - window[2], 0.0f), std::max(area[3] - window[3], 0.0f)};
}

void note_minimap_shown(MinimapState& state, const CornerRect& area, const CornerRect& window,
                        const MinimapPointer& pointer, MinimapClock::time_point now) {
  state.last_rect = window;
  // Without the button held the offset stays, so a resized area carries the window along with its
  // corner instead of changing the remembered distance.
  if (pointer.primary_held) state.corner_offset = minimap_corner_offset(area, window);
  const bool inside = pointer.pos[0] >= window[0] && pointer.pos[0] <= window[2] &&
                      pointer.pos[1] >= window[1] && pointer.pos[1] <= window[3];
  // Moving the time forward on each such frame makes the countdown start when the pointer leaves.
  // A drag counts only while the frame is revealed, since the pointer may be dragging another
  // window.
  if (inside || (pointer.dragging && state.frame_revealed)) state.reveal_time = now;
}

void toggle_minimap_transparency(MinimapState& state, MinimapClock::time_point now) {
  state.transparent = !state.transparent;
  // Turning transparent starts with the frame revealed and a fresh timer; turning opaque clears
  // the flag, which the timer then ignores.
  state.frame_revealed = state.transparent;
  state.reveal_time = now;
}

void hide_minimap_frame(MinimapState& state) {
  state.frame_revealed = false;
}

void click_minimap(MinimapState& state, bool frame_was_shown, MinimapClock::time_point now) {
  // Only a click that found the frame hidden reveals it, judged by what the frame started with
  // rather than by the current flag.
  if (!state.transparent || frame_was_shown) return;
  state.frame_revealed = true;
  state.reveal_time = now;
}

std::optional<double> tick_minimap_reveal(MinimapState& state, MinimapClock::time_point now) {
  if (!state.transparent || !state.frame_revealed) return std::nullopt;
  if (!state.reveal_time) {
    // The timer starts now, and a frame must come when it runs out.
    state.reveal_time = now;
    return kMinimapRevealSeconds;
  }
  const double elapsed = std::chrono::duration<double>(now - *state.reveal_time).count();
  if (elapsed >= kMinimapRevealSeconds) {
    state.frame_revealed = false;
    return std::nullopt;
  }
  // After 0.4 s this returns 1.1; from 1.5 s on, the branch above has hidden the frame.
  return kMinimapRevealSeconds - elapsed;
}

}  // namespace vexo
