#pragma once
// What one frame's update does to the sound pipeline, decided from what GStreamer told it
// without waiting: kept apart from the calls so that the drift rule is tested exactly.

#include <gst/gst.h>

#include <cstdint>
#include <optional>

namespace vexo {

struct SoundStep {
  std::optional<std::int64_t> seek_ns;  // a flushing, accurate seek to this position
  std::optional<GstState> request;      // a state to ask for, after the seek
};

// `current` and `pending` come from a state query with time-out 0; `position_s` is the sound's
// position, absent when unknown. While a change is pending, or before PAUSED is reached,
// nothing is done: the next frame tries again.
SoundStep sound_step(GstState current, GstState pending, std::optional<double> position_s,
                     bool playing, double video_time_s);

// Whether the pipeline is settled enough for `sound_step` to act (and for a position query).
bool sound_state_settled(GstState current, GstState pending);

// round(max(t, 0) × 10^9); a time that is not finite seeks to 0.
std::int64_t sound_seek_position_ns(double video_time_s);

}  // namespace vexo
