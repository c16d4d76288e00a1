/*
 * Cuts the main session and the compared files into laps at the same configured times, then
 * refreshes the curve caches. Laps given with the session are kept; compared files are recut
 * regardless.
 */
#include "app/services/laps.h"

#include <algorithm>
#include <cmath>

#include "app/session_install.h"

namespace vexo {

namespace {

// Times 0 to 100 with cuts 60, 30, 30 and 120 give laps 0–30, 30–60 and 60–100. No usable cut
// gives no lap, not one whole lap.
std::vector<Lap> laps_from_manual_cuts(const Dataset& ds, const LapConfig& config) {
  std::vector<Lap> laps;
  if (ds.time.empty()) return laps;
  const double first = ds.time.front();
  const double last = ds.time.back();
  std::vector<double> cuts;
  for (double c : config.manual) {
    if (std::isfinite(c) && c > first && c < last) cuts.push_back(c);
  }
  if (cuts.empty()) return laps;
  std::sort(cuts.begin(), cuts.end());
  // `unique` drops only neighbouring equals, hence the sort; a repeated cut would make a
  // zero-length lap.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<double> bounds;
  bounds.push_back(first);
  bounds.insert(bounds.end(), cuts.begin(), cuts.end());
  bounds.push_back(last);
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    Lap lap;
    lap.number = laps.size() + 1;
    lap.start = bounds[i];
    lap.end = bounds[i + 1];
    laps.push_back(lap);
  }
  return laps;
}

}  // namespace

void recompute_laps(AppState& state) {
  if (!state.loaded.session_laps_given) {
    state.loaded.session_laps =
        state.loaded.session
            ? laps_from_manual_cuts(*state.loaded.session, state.analysis.lap_config)
            : std::vector<Lap>{};
    state.loaded.sector_times.assign(state.loaded.session_laps.size(), {});
    state.loaded.lap_speeds.assign(state.loaded.session_laps.size(), std::nan(""));
  }
  for (ComparedFile& file : state.compare.compared_files) {
    file.laps = laps_from_manual_cuts(file.dataset, state.analysis.lap_config);
  }
  refresh_all_curve_caches(state);
}

}  // namespace vexo
