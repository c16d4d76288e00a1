#pragma once
// Two laps [100, 160] and [300, 350] of a session laid end to end: joined starts 0 and 60,
// 110 s in all.

#include "session/shell/app_state.h"

namespace vexo::testing {

inline LoadedSession joined_two_laps() {
  LoadedSession loaded;
  loaded.session = Dataset{};
  loaded.lap_view = Dataset{};
  loaded.joined_segments = {JoinSegment{100, 160, 0}, JoinSegment{300, 350, 60}};
  loaded.joined_total_s = 110;
  return loaded;
}

}  // namespace vexo::testing
