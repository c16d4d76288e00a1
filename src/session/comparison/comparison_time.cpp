/*
 * Converts times from the axis the views show to the session's own time. One compared entry sets
 * the shift, and the joined-laps mapping takes precedence over it.
 */
#include "session/comparison/comparison_time.h"

#include <variant>

#include "analysis/joined_laps.h"

namespace vexo {

const ComparedEntry* comparison_axis_entry(const LoadedSession& loaded, const Comparison& compare) {
  for (const ComparedEntry& e : compare.compared_entries) {
    if (!std::holds_alternative<CompareMain>(e.source)) continue;
    // The search ends at the first entry of the main session even when it names no existing lap; a
    // later entry does not take over.
    if (!e.lap || *e.lap >= loaded.session_laps.size()) return nullptr;
    return &e;
  }
  return nullptr;
}

double session_time_of(const LoadedSession& loaded, const Comparison& compare, double t) {
  if (!compare.compare_mode) return t;
  const ComparedEntry* e = comparison_axis_entry(loaded, compare);
  // With a lap starting at 120 s and an offset of 2 s, the shown time 5 s becomes 5 + 120 - 2 =
  // 123 s.
  return e ? t + loaded.session_laps[*e->lap].start - e->time_offset : t;
}

double shown_to_session_time(const LoadedSession& loaded, const Comparison& compare, double t) {
  if (!loaded.joined_segments.empty()) return joined_to_session_time(t, loaded.joined_segments);
  return session_time_of(loaded, compare, t);
}

double cursor_in_session_time(const LoadedSession& loaded, const Comparison& compare) {
  return session_time_of(loaded, compare, loaded.cursor_time);
}

double map_time(const LoadedSession& loaded, const Comparison& compare, double cursor_s) {
  return loaded.lap_view ? cursor_s : session_time_of(loaded, compare, cursor_s);
}

}  // namespace vexo
