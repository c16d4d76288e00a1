#pragma once
// The direction a car set off in, from its GPS fixes: what stands for the course at the start
// of a run when the receiver gives none (a camera's GPS, for one). Without it a filter would
// start facing north and, its heading measured by nothing else, keep the difference.

#include <cstddef>
#include <optional>

#include "fusion/fusion_inputs.h"

namespace vexo::fusion {

// How far the car must have gone from the start fix for its track to tell a direction through
// the position noise of a plain receiver.
inline constexpr double kTrackForHeading = 15.0;  // m

// The bearing (radians clockwise from north) from the fix at `start` to the first valid fix
// at least kTrackForHeading away, if the car ever goes that far.
std::optional<double> first_track_bearing(const GpsSeries& gps, std::size_t start);

}  // namespace vexo::fusion
