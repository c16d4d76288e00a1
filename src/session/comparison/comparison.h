#pragma once
// The comparison of laps and files: ticking and unticking selections, the choice of the
// lap the deltas are measured against, and the per-frame bookkeeping that keeps the
// distance and delta channels of every session in step with what is ticked.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "data/lap.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"

namespace vexo {

// Ticks the selection (source, lap) when it is not in the list, unticks it when it is. A new
// entry takes series colour (`compare_colour_counter` mod 8) of the current palette.
void toggle_compared_entry(Comparison& compare, const CompareSource& source,
                           std::optional<std::size_t> lap);

// The lap list and the data set of a source; null for a compared file index out of range or
// for the main session when none is open (its laps are then still the session's list).
const std::vector<Lap>* source_laps(const LoadedSession& loaded, const Comparison& compare,
                                    const CompareSource& source);
const Dataset* source_dataset(const LoadedSession& loaded, const Comparison& compare,
                              const CompareSource& source);

// (entry position, copy of its lap) for every entry that names an existing lap, in entry
// order.
std::vector<std::pair<std::size_t, Lap>> ticked_laps(const LoadedSession& loaded,
                                                     const Comparison& compare);
// The laps of `laps` that count (`lap_counts` against their file's lap list and the lap
// settings' minimum lap time).
std::vector<std::pair<std::size_t, Lap>> full_laps_only(
    const std::vector<std::pair<std::size_t, Lap>>& laps, const LoadedSession& loaded,
    const Comparison& compare, double min_lap_s);

// The lap the delta channels are measured against, with its entry position.
std::optional<std::pair<std::size_t, Lap>> comparison_reference_lap(const LoadedSession& loaded,
                                                                    const Comparison& compare,
                                                                    double min_lap_s);

// Every session gets its cumulative "distance" back; stale delta channels go, and so do the
// curves that showed them.
void add_comparison_distance_channels(LoadedSession& loaded, Comparison& compare);

// The longest duration of the compared laps that exist (0 without one, NaN ignored).
double longest_compared_lap(const LoadedSession& loaded, const Comparison& compare);
// While the cursor plays (`video_playing`), it loops over the longest compared lap.
void loop_cursor_over_compared_laps(LoadedSession& loaded, const Comparison& compare, bool playing);

// Once per frame: loops playback over the compared laps and, when the comparison changed,
// rebuilds the distance and delta channels (`min_lap_s` the lap settings' shortest lap).
void comparison_refresh(LoadedSession& loaded, Comparison& compare, bool playing, double min_lap_s);

}  // namespace vexo
