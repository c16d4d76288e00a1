#pragma once
// The per-lap statistics of a window's curves that the lap report and the lap trend read each
// frame, recomputed only when the laps or the curves' data change.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/dataset.h"
#include "data/lap.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

using LapStatsTable = std::vector<std::vector<LapCurveStats>>;  // [curve][lap]

// The key of the table: the laps' bounds and, per curve, its channel, range, value count and
// data version, folded into a 64-bit FNV-1a style hash.
std::uint64_t lap_stats_key(const PlotWindow& window, const Dataset& session,
                            std::span<const Lap> laps);

// Every curve over every lap, in order.
LapStatsTable collect_lap_curve_stats(const PlotWindow& window, const Dataset& session,
                                      std::span<const Lap> laps);

// The window's cached table, recomputed when its key changed; a copy.
LapStatsTable lap_stats_cache(PlotWindow& window, const Dataset& session,
                              std::span<const Lap> laps);

// Removes one curve (the others keep their order) and drops the caches that index curves by
// position, so that the G-G view and the reports recompute. An index past the end does
// nothing.
void remove_window_curve(PlotWindow& window, std::size_t index);

}  // namespace vexo
