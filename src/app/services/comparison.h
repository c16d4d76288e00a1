#pragma once
// The comparison of laps and files: ticking and unticking selections, the choice of the
// lap the deltas are measured against, and the per-frame bookkeeping that keeps the
// distance and delta channels of every session in step with what is ticked.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.h"

namespace vexo {

// Ticks the selection (source, lap) when it is not in the list, unticks it when it is. A new
// entry takes series colour (`compare_colour_counter` mod 8) of the current palette.
void toggle_compared_entry(Comparison& compare, const CompareSource& source,
                           std::optional<std::size_t> lap);

// (entry position, copy of its lap) for every entry that names an existing lap, in entry
// order.
std::vector<std::pair<std::size_t, Lap>> ticked_laps(const AppState& state);
// The laps of `laps` that are neither the out lap nor the in lap of their file.
std::vector<std::pair<std::size_t, Lap>> full_laps_only(
    const std::vector<std::pair<std::size_t, Lap>>& laps, const AppState& state);

// The lap the delta channels are measured against, with its entry position.
std::optional<std::pair<std::size_t, Lap>> comparison_reference_lap(const AppState& state);

// Every session gets its cumulative "distance" back; stale delta channels go, and so do the
// curves that showed them.
void add_comparison_distance_channels(AppState& state);

// Removes the curves of `window` whose channel index is not below the number of names or
// whose channel is one of the two named.
void drop_delta_curves(PlotWindow& window, const std::vector<std::string>& channel_names,
                       std::string_view first, std::string_view second);

// Once per frame: loops playback over the compared laps and, when the comparison changed,
// rebuilds the distance and delta channels.
void comparison_refresh(AppState& state);

}  // namespace vexo
