#pragma once
// Which of a cube video's two tracks the views need, and when the decoders are told: a
// track a view turns towards is decoded at once, one no view looks at any more only once
// the need has held still for 2 seconds, so that a view swept across a seam does not make
// the decoder drop and seek a track back every few frames.

#include <array>
#include <chrono>
#include <optional>

#include "video360/view_math.h"
#include "video_model/video_window.h"

namespace vexo {

inline constexpr std::chrono::seconds kTrackDropDelay{2};

// The orientation of a window's 360 views: the mount angle, levelled by `player`'s gravity
// when the window levels and the camera measured one.
std::optional<Quat> view_orientation(const VideoWindow& window, const VideoPlayer* player);

// The union of the tracks the window's views need at their display sizes.
std::array<bool, 2> views_track_need(const VideoWindow& window,
                                     const kelo::video::EacLayout& layout,
                                     const std::optional<Quat>& orientation);

// Records `need` (with the time it last changed) and moves `track_mask` and every player's
// mask to it when it adds a track, or when it only removes one and has held since
// `kTrackDropDelay`.
void apply_track_need(VideoWindow& window, std::array<bool, 2> need, VideoInstant now);

// Both steps for a window whose player shows a cube layout; nothing otherwise.
void update_track_need(VideoWindow& window, VideoInstant now);

}  // namespace vexo
