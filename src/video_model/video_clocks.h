#pragma once
// The session's time against the video's, and the joined-laps axis against the session's.
// Video time = session time + (session epoch − video epoch, when both) + offset.

#include <optional>
#include <span>

#include "analysis/joined_laps.h"
#include "data/dataset.h"
#include "video_model/video_window.h"

namespace vexo {

// Session epoch − video epoch when both are known, else 0.
double clock_offset_s(std::optional<double> session_epoch, std::optional<double> video_epoch);

double video_time_of(const VideoWindow& window, const Dataset& session, double session_t);
double session_time_of(const VideoWindow& window, const Dataset& session, double video_t);

// Whether the time asked of a player was carried on by playback from where it was last asked
// (by `advance`, within rounding) or moved there: a timeline drag, a cursor moved, a lap
// changed. Without an advance (paused) or a time asked before, it was moved.
TimeStep time_step(std::optional<double> asked_before, double asked_now,
                   std::optional<double> advance);

// How far a video time lies outside a video of known (positive) duration: before its start
// or past its end by more than half a second, where the picture cannot follow.
std::optional<double> outside_video_by(double video_t, double duration_s);

// Where playback starts and ends: the first time and the last time − 1e-9 when the time base
// runs forward, else 0 and 0.999999999.
struct SessionSpan {
  double start = 0.0;
  double end = 0.999999999;
};
SessionSpan session_span(const Dataset& session);

// The end a linked playback stops at: the last time when after the first, else 1 s.
double session_end_s(const Dataset& session);

// A joined-view time into session time: inside a segment, its source time; before the first
// segment's span the first start, after the last the last end; unchanged without segments.
double joined_to_session_time(std::span<const JoinSegment> segments, double t);

// A session time back onto the joined view, and whether playback must stop there: before a
// lap (or between two) its joined start; past the last lap the view's end, where playback
// stops, or 0 when it was already playing from the end. A joined view without laps stands at
// its length.
struct JoinedCursor {
  double cursor = 0.0;
  bool stop_playing = false;
};
JoinedCursor session_to_joined_time(std::span<const JoinSegment> segments, double joined_total_s,
                                    double session_t, double current_cursor, bool playing);

}  // namespace vexo
