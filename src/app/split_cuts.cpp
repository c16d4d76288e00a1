#include "app/split_cuts.h"

#include <algorithm>
#include <utility>

#include "app/services/laps.h"
#include "app/shell_helpers.h"

namespace vexo {

std::vector<double> merge_split_cuts(std::vector<double> manual, std::span<const double> added,
                                     std::span<const JoinSegment> joined) {
  for (const double t : added) {
    manual.push_back(joined.empty() ? t : joined_to_session_time(t, joined));
  }
  std::sort(manual.begin(), manual.end());
  std::vector<double> kept;
  kept.reserve(manual.size());
  for (const double t : manual) {
    if (kept.empty() || t - kept.back() >= 1e-6) kept.push_back(t);
  }
  return kept;
}

void confirm_split_cuts(AppState& state) {
  SplitMode& mode = state.loaded.split_mode;
  if (mode.pending_cuts.empty()) return;
  const std::vector<double> cuts = std::exchange(mode.pending_cuts, {});
  LapConfig& config = state.analysis.lap_config;
  config.manual = merge_split_cuts(std::move(config.manual), cuts, state.loaded.joined_segments);
  mode = SplitMode{};
  recompute_laps(state);
}

}  // namespace vexo
