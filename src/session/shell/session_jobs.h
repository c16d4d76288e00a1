#pragma once

#include <optional>

#include "session/computed_channels/elevation_job.h"
#include "session/computed_channels/formula_refresh.h"
#include "session/merge/merge_dialog_state.h"

namespace vexo {

// Background jobs of the session; a new or closed session abandons them (each job stops
// and joins its own thread).
struct SessionJobs {
  ElevationJob elevation;
  FormulaRecompute formula_recompute;  // the formula channels computed off the frame
  std::optional<MergeJob> merge;       // the merge window's merge, until it is installed
};

}  // namespace vexo
