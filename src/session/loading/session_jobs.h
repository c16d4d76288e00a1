#pragma once

#include <optional>
#include <vector>

#include "base/background_job.h"
#include "data/shared_time.h"
#include "session/computed_channels/formula_refresh.h"
#include "session/merge/merge_dialog_state.h"
#include "session/shell/neighbour_configs.h"

namespace vexo {

// Background jobs of the session; a new or closed session abandons them (each job stops
// and joins its own thread).
struct SessionJobs {
  std::optional<BackgroundJob<ElevationResult>> elevation_receiver;
  std::vector<double> elevation_values;
  SharedTime elevation_time;           // the time base of elevation_values (empty: the session's)
  FormulaRecompute formula_recompute;  // the formula channels computed off the frame
  std::optional<MergeJob> merge;       // the merge window's merge, until it is installed
};

}  // namespace vexo
