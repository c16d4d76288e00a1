#pragma once
// Whether decoding keeps up while a video plays, and the steps that ease it (every second
// frame, then smaller pictures) and give the picture back when the pace returns.

#include <cstdint>

#include "video_model/video_window.h"

namespace vexo {

void check_playback_speed(VideoWindow& window, VideoInstant now);
void check_place_stalls(VideoWindow& window, VideoInstant now);

void raise_decode_cap(VideoWindow& window);
void undo_downgrade(VideoWindow& window, const AdaptStep& trial);
// Stores the cap and drops every player and opening: they reopen at the current time.
void set_decode_cap(VideoWindow& window, std::uint32_t cap);
// Stops turning and levelling 360 views (unless the user chose them himself).
void ease_view_for_speed(VideoWindow& window);

// Every view renders again: frame times NaN, cached pictures dropped.
void drop_view_pictures(VideoWindow& window);

}  // namespace vexo
