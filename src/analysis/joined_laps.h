#pragma once
// Chosen laps laid end to end on one time axis from 0, and the one mapping between that axis
// and the session's. Pure; the joined data set copies each selected sample once.

#include <optional>
#include <span>
#include <vector>

#include "data/dataset.h"
#include "data/lap.h"

namespace vexo {

// One lap inside the joined axis.
struct JoinSegment {
  double start = 0.0;   // lap start on the session time base, s
  double end = 0.0;     // lap end on the session time base, s
  double offset = 0.0;  // where the lap starts on the joined axis, s
  bool operator==(const JoinSegment&) const = default;
};

struct JoinedLaps {
  Dataset dataset;  // session source, joined times, no epochs, no aliases
  std::vector<JoinSegment> segments;
  double total = 0.0;     // sum of the lap durations (negative ones count as 0)
  std::vector<Lap> laps;  // the same laps on the joined axis, none standing
};

// The laps in any order; sorted by start (stable). A sample on the border of two laps is
// taken once for each, so the joined axis holds two equal times at the join.
JoinedLaps concatenate_laps(const Dataset& ds, std::span<const Lap> laps);

// A time of the active axis on the session time base; unchanged without segments. A time in
// no segment goes to the first segment's start when ≤ 0, else to the last segment's end.
double joined_to_session_time(double t, std::span<const JoinSegment> segments);

// The inverse, for showing a session time on the joined axis: the first segment whose
// session span holds `t`; none when no segment does. Unchanged without segments.
std::optional<double> session_to_joined_time(double t, std::span<const JoinSegment> segments);

}  // namespace vexo
