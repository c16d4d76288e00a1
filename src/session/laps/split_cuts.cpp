/*
 * Changes the manual cuts in the lap settings and has the laps recomputed from them. Both
 * `add_manual_cuts` and `apply_pending_cuts` build a full sorted list and hand it to
 * `store_manual_cuts`, which compares the laps before and after to report lost boundaries.
 * `LapConfig::manual` is the shared state, always replaced as a whole.
 */
#include "session/laps/split_cuts.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

#include "analysis/lap_boundary_changes.h"
#include "analysis/laps.h"
#include "i18n/i18n.h"
#include "session/comparison/comparison_time.h"
#include "session/laps/laps.h"

namespace vexo {

namespace {

std::string dropped_boundaries_text(std::span<const DroppedBoundary> dropped,
                                    std::span<const Lap> before, double gap) {
  std::string out;
  // `d.lap` indexes the laps before the change, where the two merged laps still exist separately;
  // their labels therefore use the old count too.
  for (const DroppedBoundary& d : dropped) {
    if (!out.empty()) out += " · ";
    out += localize_numbers(fmt::format(
        fmt::runtime(translate(
            "Limite de tour à {:.3f} s retirée, à moins de la durée minimale d'un lap ({} s) de "
            "la coupe à {:.3f} s : laps {} et {} fusionnés.",
            "Lap boundary at {:.3f} s dropped, closer than the minimum lap time ({} s) to the cut "
            "at {:.3f} s: laps {} and {} merged.")),
        d.time, gap, d.lap_start, lap_label(before[d.lap], before.size()),
        lap_label(before[d.lap + 1], before.size())));
  }
  return out;
}

}  // namespace

std::vector<double> merge_manual_cuts(std::vector<double> manual, std::span<const double> added) {
  manual.insert(manual.end(), added.begin(), added.end());
  std::sort(manual.begin(), manual.end());
  std::vector<double> kept;
  kept.reserve(manual.size());
  for (const double t : manual) {
    // The gap is measured from the last kept cut, not the previous one: 0, 0.6e-6 and 1.2e-6 keep
    // the first and third.
    if (kept.empty() || t - kept.back() >= 1e-6) kept.push_back(t);
  }
  return kept;
}

void store_manual_cuts(LoadedSession& loaded, Comparison& compare, ViewState& view,
                       LapConfig& config, StatusLine& status, std::vector<double> manual) {
  // The laps the settings gave before, not the list on screen: hand erases and merges are
  // undone by any recomputation and are no boundary a cut took away.
  const bool computed = loaded.session && !loaded.session_laps_given;
  std::vector<Lap> before;
  if (computed) {
    const auto [lat_name, lng_name] = lap_position_channel_names(loaded, view);
    // Has to run before `config.manual` is replaced, or both lists would come from the new cuts
    // and no boundary would appear lost.
    before = compute_laps(*loaded.session, config, lat_name, lng_name);
  }
  config.manual = std::move(manual);
  recompute_laps(loaded, compare, view, config);
  if (!computed) return;
  const std::vector<DroppedBoundary> dropped = dropped_boundaries(before, loaded.session_laps);
  // With nothing dropped, an earlier status note is left in place.
  if (!dropped.empty()) {
    status.status_note =
        StatusNote{dropped_boundaries_text(dropped, before, min_lap_gap(config)), true};
  }
}

void add_manual_cuts(LoadedSession& loaded, Comparison& compare, ViewState& view, LapConfig& config,
                     StatusLine& status, std::span<const double> added) {
  std::vector<double> manual = config.manual;
  manual.insert(manual.end(), added.begin(), added.end());
  std::sort(manual.begin(), manual.end());
  store_manual_cuts(loaded, compare, view, config, status, std::move(manual));
}

void apply_pending_cuts(LoadedSession& loaded, Comparison& compare, ViewState& view,
                        LapConfig& config, StatusLine& status) {
  SplitMode& mode = loaded.split_mode;
  std::vector<double> cuts = std::exchange(mode.pending_cuts, {});
  // Converted before storing, because the conversion reads the session and comparison state that
  // the recomputation then changes.
  for (double& t : cuts) t = shown_to_session_time(loaded, compare, t);
  store_manual_cuts(loaded, compare, view, config, status, merge_manual_cuts(config.manual, cuts));
  // Resets the whole split mode, not just its cuts, which the exchange above already emptied.
  mode = SplitMode{};
}

}  // namespace vexo
