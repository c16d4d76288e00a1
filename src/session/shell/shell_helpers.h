#pragma once
// Small pieces the frame code and several windows share: number and lap texts in the
// user's language, curve rebinding after the channel table changed, and list projections.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data/circuit_library.h"
#include "session/layout/view_state.h"
#include "session/loading/loaded_session.h"

namespace vexo {

// Fixed notation with exactly `decimals` decimals (at most 65535), minus as U+2212, and a
// decimal comma unless English.
std::string format_fixed_decimals(double value, unsigned decimals, bool english);

// Per window, the channel names of its curves and of its X curves (an index outside the
// table gives an empty name; a curve waiting for an absent channel gives that name).
struct WindowChannelNames {
  std::vector<std::string> curves;
  std::vector<std::string> x_curves;
};
std::vector<WindowChannelNames> collect_window_channel_names(std::span<const PlotWindow> windows,
                                                             const Dataset& ds);
// Reattaches curves by name after the table changed; curves whose channel is gone are
// dropped (those already waiting for an absent channel wait on, or take it when it came),
// the others keep their order and get a fresh cache.
void rebind_window_curves(const Dataset& ds, std::vector<PlotWindow>& windows,
                          std::span<const WindowChannelNames> names);

// Rebinds the live windows and every tab's windows around a change of the channel table of
// the shown data set, which `change` makes.
template <typename Change>
void with_curves_rebound(const LoadedSession& loaded, ViewState& view, Change&& change);

std::vector<double> collect_finite_values(std::span<const double> values);
std::vector<std::string> collect_channel_names(const Dataset& ds);

// The channel's effective times and its values with the calibration applied. `index` valid.
std::pair<std::vector<double>, std::vector<double>> channel_time_and_values(const Dataset& ds,
                                                                            std::size_t index);

// Sector item and lap summary of the lap strip.
struct SectorItem {
  std::string text;
  std::size_t number = 1;
  double start = 0.0;
  double end = 0.0;
  bool best = false;
  std::uint8_t tone = 0;
};
struct LapSummary {
  std::string label;
  std::string time;
  std::vector<SectorItem> sectors;
  std::optional<std::string> speed;
  std::optional<std::string> delta;
  std::uint8_t delta_tone = 0;
  bool marked = false;
  bool timed = false;
  bool best = false;
};
// `fastest` is `fastest_counting_lap` of the laps, found once by a caller that summarises
// every lap; without a `reference` a lap has no difference to show ("—"). `best_sectors`
// are `best_sector_times`: only a lap that counts (`lap_counts` with `min_lap_s`) is marked
// as holding one. `excluded` gives the exclusion mark per lap (may be shorter than the list).
LapSummary format_lap_summary(std::size_t lap, std::span<const Lap> laps,
                              std::span<const std::vector<double>> sectors,
                              std::span<const double> speeds, std::optional<std::size_t> reference,
                              std::optional<std::size_t> fastest,
                              std::span<const double> best_sectors, double min_lap_s,
                              bool cumulative, bool english, std::span<const bool> excluded = {});
// Per sector, the best time among the laps that count with `sector_count` sectors (+inf for
// a sector none of them timed).
std::vector<double> best_sector_times(std::span<const Lap> laps,
                                      std::span<const std::vector<double>> sectors,
                                      std::size_t sector_count, double min_lap_s);

// Values relative to each lap's start value (NaN outside every lap).
std::pair<std::vector<double>, std::vector<double>> per_lap_relative_series(
    std::span<const double> times, std::span<const double> values, std::span<const Lap> laps);

std::string circuit_list_label(const Circuit& circuit);

// --- template body ---
template <typename Change>
void with_curves_rebound(const LoadedSession& loaded, ViewState& view, Change&& change) {
  const Dataset* before = shown_dataset(loaded);
  if (!before) {
    change();
    return;
  }
  const auto live = collect_window_channel_names(view.windows, *before);
  std::vector<std::vector<WindowChannelNames>> parked;
  for (const PanelTab& tab : view.tabs)
    parked.push_back(collect_window_channel_names(tab.windows, *before));
  change();
  const Dataset* after = shown_dataset(loaded);
  if (!after) return;
  rebind_window_curves(*after, view.windows, live);
  for (std::size_t i = 0; i < view.tabs.size() && i < parked.size(); ++i) {
    rebind_window_curves(*after, view.tabs[i].windows, parked[i]);
  }
}

}  // namespace vexo
