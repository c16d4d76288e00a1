#pragma once
// A frame's context for tests: the shown data set and its laps, lent by the test, with the
// session's lap count taken from them. Tests point its other spans at vectors of their own.

#include <span>

#include "data/dataset.h"
#include "data/lap.h"
#include "plot_model/common/frame_context.h"

namespace vexo::testing {

inline FrameContext context_of(const Dataset& shown, std::span<const Lap> laps = {}) {
  FrameContext ctx;
  ctx.shown = &shown;
  ctx.laps = laps;
  ctx.lap_count = laps.size();
  return ctx;
}

}  // namespace vexo::testing
