#pragma once
// The GPS fixes of a session as the lap, sector and circuit code read them: one pass over
// the position channels that keeps the valid samples, in blocks on the worker pool.

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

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
// A channel read against the track's time base: its raw values with the calibration applied
// on the fly, or (another time base) its calibrated values resampled once. Moved, never
// copied: the values may view its own resampled copy.
struct TrackColumn {
  std::span<const double> values;
  double scale = 1.0;
  double offset = 0.0;
  bool calibrated = false;
  std::vector<double> resampled;

  TrackColumn() = default;
  TrackColumn(TrackColumn&&) = default;
  TrackColumn& operator=(TrackColumn&&) = default;

  double at(std::size_t i) const { return calibrated ? values[i] * scale + offset : values[i]; }
};

// The position channels as the track reads them, on the latitude channel's time base.
struct TrackColumns {
  std::span<const double> time;
  TrackColumn lat;
  TrackColumn lng;
  std::optional<TrackColumn> valid;
  std::size_t size = 0;  // samples that have a time, a latitude and a longitude

  // Whether sample i, of latitude y and longitude x, is a fix of the track.
  bool keeps(std::size_t i, double y, double x) const {
    // Comparisons with a NaN fail, so the range checks also drop non-finite fixes.
    if (!(std::abs(y) <= 90.0 && std::abs(x) <= 180.0)) return false;
    if (y == 0.0 && x == 0.0) return false;
    return !valid || (i < valid->values.size() && valid->at(i) >= 0.5);
  }
};

// The latitude, longitude and (when given) validity channels read against the latitude
// channel's time base.
TrackColumns track_columns(const Dataset& ds, std::size_t lat, std::size_t lng,
                           std::optional<std::size_t> valid);

TrackPoints extract_track(const Dataset& ds, std::size_t lat, std::size_t lng,
                          std::optional<std::size_t> valid);

}  // namespace vexo
