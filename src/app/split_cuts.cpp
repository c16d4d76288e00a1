/*
 * Turns the cuts pending in split mode into manual lap cuts in session time, then has the laps
 * recomputed.
 */
#include "app/split_cuts.h"

#include <algorithm>
#include <utility>

#include "app/central_panes.h"
#include "app/services/laps.h"

namespace vexo {

std::vector<double> merge_manual_cuts(std::vector<double> manual, std::span<const double> added) {
  manual.insert(manual.end(), added.begin(), added.end());
  std::sort(manual.begin(), manual.end());
  std::vector<double> kept;
  kept.reserve(manual.size());
  for (const double t : manual) {
    // Measured from the last kept cut, not the last one seen: of 10, 10.0000006 and 10.0000012,
    // the first and third stay.
    if (kept.empty() || t - kept.back() >= 1e-6) kept.push_back(t);
  }
  return kept;
}

void apply_pending_cuts(AppState& state) {
  SplitMode& mode = state.loaded.split_mode;
  std::vector<double> cuts = std::exchange(mode.pending_cuts, {});
  for (double& t : cuts) t = shown_to_session_time(state.loaded, state.compare, t);
  LapConfig& config = state.analysis.lap_config;
  config.manual = merge_manual_cuts(std::move(config.manual), cuts);
  recompute_laps(state);
  mode = SplitMode{};
}

}  // namespace vexo
