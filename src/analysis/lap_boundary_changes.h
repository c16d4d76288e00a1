#pragma once
// What a change of the lap cuts did to the boundaries between laps: a new cut lying less
// than the minimum lap time before a boundary makes that boundary fall to the minimum gap,
// and the laps on either side of it become one.

#include <cstddef>
#include <span>
#include <vector>

#include "data/lap.h"

namespace vexo {

struct DroppedBoundary {
  double time = 0.0;       // s, where the two laps met
  std::size_t lap = 0;     // index, in the laps before the change, of the lap that ended there
  double lap_start = 0.0;  // s, start of the lap that now runs across `time`
  bool operator==(const DroppedBoundary&) const = default;
};

// The boundaries between consecutive laps of `before` that lie inside a lap of `after`,
// more than a microsecond from its ends, in time order. A boundary that merely moved onto
// another lap's end, or laps that vanished whole, are not reported.
std::vector<DroppedBoundary> dropped_boundaries(std::span<const Lap> before,
                                                std::span<const Lap> after);

}  // namespace vexo
