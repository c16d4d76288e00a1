#pragma once
// The track-elevation job of the session and the altitudes it last delivered.

#include <optional>
#include <vector>

#include "base/background_job.h"
#include "data/shared_time.h"

namespace vexo {

// The track's altitude, one value per sample of the latitude channel it was asked for, and
// that channel's time base (empty: the session's), on which it is stored.
struct ElevationResult {
  std::vector<double> values;
  SharedTime time;
};

struct ElevationJob {
  std::optional<BackgroundJob<ElevationResult>> receiver;
  std::vector<double> values;
  SharedTime time;  // the time base of `values` (empty: the session's)
};

}  // namespace vexo
