#include "analysis/joined_laps.h"

namespace vexo {

double joined_to_session_time(double t, std::span<const JoinSegment> segments) {
  if (segments.empty()) return t;
  for (const JoinSegment& s : segments) {
    if (s.offset <= t && t <= s.offset + (s.end - s.start)) return t - s.offset + s.start;
  }
  return t <= 0 ? segments.front().start : segments.back().end;
}

std::optional<double> session_to_joined_time(double t, std::span<const JoinSegment> segments) {
  if (segments.empty()) return t;
  for (const JoinSegment& s : segments) {
    if (s.start <= t && t <= s.end) return t - s.start + s.offset;
  }
  return std::nullopt;
}

}  // namespace vexo
