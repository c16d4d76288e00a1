#pragma once
// The distance and delta channels of the comparison, rebuilt on a worker when the ticked
// selections change and installed by the frame that receives them.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/background_job.h"

namespace vexo {

// One rebuilt channel: its time base and values.
struct RebuiltChannel {
  std::vector<double> times;
  std::vector<double> values;
};

// What one session (the main one, or a compared file) gets from a rebuild.
struct SessionDeltaChannels {
  std::optional<std::size_t> file;  // none: the main session
  std::optional<RebuiltChannel> distance;
  std::optional<RebuiltChannel> delta_t;
  std::optional<RebuiltChannel> delta_gps;
};

struct ComparisonChannels {
  std::uint64_t generation = 0;
  std::vector<SessionDeltaChannels> sessions;
};

// The rebuild in flight, if any. A newer generation makes an older result stale.
struct ComparisonRebuild {
  std::uint64_t generation = 0;
  std::optional<BackgroundJob<ComparisonChannels>> job;
};

}  // namespace vexo
