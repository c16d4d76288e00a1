#include "video_model/video_clocks.h"

#include <cmath>

namespace vexo {

double clock_offset_s(std::optional<double> session_epoch, std::optional<double> video_epoch) {
  return session_epoch && video_epoch ? *session_epoch - *video_epoch : 0.0;
}

double video_time_of(const VideoWindow& window, const Dataset& session, double session_t) {
  return session_t + clock_offset_s(session.epoch_utc, window.epoch_utc) + window.offset_s;
}

double session_time_of(const VideoWindow& window, const Dataset& session, double video_t) {
  return video_t - window.offset_s - clock_offset_s(session.epoch_utc, window.epoch_utc);
}

TimeStep time_step(std::optional<double> asked_before, double asked_now,
                   std::optional<double> advance) {
  // The clocks add the same elapsed time along different sums: they agree far closer than
  // any frame, and any move by hand is far larger.
  constexpr double kCarriedSlack = 1e-6;
  if (!advance || !asked_before) return TimeStep::Seek;
  return std::abs(asked_now - (*asked_before + *advance)) <= kCarriedSlack ? TimeStep::Playback
                                                                           : TimeStep::Seek;
}

std::optional<double> outside_video_by(double video_t, double duration_s) {
  // Outside by less than this the picture is the first or last frame, not a gap.
  constexpr double kOutsideSlack = 0.5;
  if (!(duration_s > 0)) return std::nullopt;
  if (video_t < -kOutsideSlack) return -video_t;
  const double after = video_t - duration_s;
  if (after > kOutsideSlack) return after;
  return std::nullopt;
}

SessionSpan session_span(const Dataset& session) {
  if (session.time.empty() || !(session.time.back() > session.time.front())) return {};
  // Just short of the last sample, so that a cursor placed there still counts as inside.
  return {session.time.front(), session.time.back() - 1e-9};
}

double session_end_s(const Dataset& session) {
  if (session.time.empty() || !(session.time.back() > session.time.front())) return 1.0;
  return session.time.back();
}

double joined_to_session_time(std::span<const JoinSegment> segments, double t) {
  return vexo::joined_to_session_time(t, segments);
}

JoinedCursor session_to_joined_time(std::span<const JoinSegment> segments, double joined_total_s,
                                    double session_t, double current_cursor, bool playing) {
  // Segments are in joined order; a time between two laps shows the start of the next one.
  for (const JoinSegment& s : segments) {
    if (s.start > session_t) return {s.offset, false};
    if (s.end >= session_t) return {session_t - s.start + s.offset, false};
  }
  if (segments.empty()) return {joined_total_s, false};
  // Past the last lap: a playback already standing at the end starts over, any other stops
  // at the end.
  if (playing && current_cursor >= joined_total_s - 1e-6) return {0.0, false};
  return {joined_total_s, true};
}

}  // namespace vexo
