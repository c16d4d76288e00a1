#pragma once
// The GPS fixes of a session as the lap, sector and circuit code read them: one pass over
// the position channels that keeps the valid samples, in blocks on the worker pool.

#include <cstddef>
#include <optional>
#include <span>

#include "analysis/laps.h"
#include "data/dataset.h"

namespace vexo {

// Whether the channel's samples sit on `reference` itself: its effective time base is that
// very list, or an equal copy of it (its values then pair with it without resampling).
bool uses_time_base(const Dataset& ds, const Channel& ch, std::span<const double> reference);

// The fixes of the latitude and longitude channels on the latitude channel's time base,
// both calibrated and the longitude (and validity flag) resampled when it has another base.
// A fix is kept when finite, within ±90° / ±180°, not (0, 0), and flagged valid (≥ 0.5)
// when a validity channel is given; a validity channel shorter than the track drops the
// fixes beyond its end.
TrackPoints extract_track(const Dataset& ds, std::size_t lat, std::size_t lng,
                          std::optional<std::size_t> valid);

}  // namespace vexo
