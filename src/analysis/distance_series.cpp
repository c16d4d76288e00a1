/*
 * Turns a session into a running distance, choosing one source and accumulating it sample by
 * sample. A speed channel is integrated over its time base; without one, the steps between
 * successive positions are summed. Both paths calibrate the values first and cut the result to the
 * shortest of the arrays they pair.
 */
#include "analysis/distance_series.h"

#include <algorithm>
#include <cmath>

#include "data/position_source.h"

namespace vexo {

namespace {

// The channel's effective times and its calibrated values, paired by index by the caller.
struct Series {
  std::span<const double> time;
  Samples values;
};

// The time is only a view, which both callers copy into their result; the values are the series'
// own, since calibration rewrites them in place.
Series calibrated(const Dataset& ds, const Channel& ch) {
  Series s{effective_time(ds, ch), ch.values};
  if (ch.cal) {
    for (double& v : s.values) v = shown_value(ch, v);
  }
  return s;
}

DistanceSeries from_speed(const Dataset& ds, const Channel& speed) {
  const Series s = calibrated(ds, speed);
  const std::size_t n = std::min(s.time.size(), s.values.size());
  DistanceSeries out{
      std::vector<double>(s.time.begin(), s.time.begin() + static_cast<std::ptrdiff_t>(n)),
      std::vector<double>(n, 0.0)};
  for (std::size_t i = 1; i < n; ++i) {
    const double dt = s.time[i] - s.time[i - 1];
    // A backward or NaN step adds nothing (the comparison is false for NaN).
    const double step = dt > 0 ? dt : 0.0;
    // Trapezoid rule, with 3.6 turning km/h into m/s: going from 36 to 72 km/h over 2 s adds 2 *
    // 108 / 2 / 3.6 = 30 m.
    out.distance[i] = out.distance[i - 1] + step * (s.values[i - 1] + s.values[i]) / 2.0 / 3.6;
  }
  return out;
}

DistanceSeries from_positions(const Dataset& ds, const Channel& lat_ch, const Channel& lng_ch) {
  constexpr double kRad = 0.017453292519943295;
  constexpr double kEarthDiameterM = 12742.0 * 1000.0;
  const Series lat = calibrated(ds, lat_ch);
  // Longitudes pair with latitudes by index; their own time base is not consulted.
  Samples lng = lng_ch.values;
  if (lng_ch.cal) {
    for (double& v : lng) v = shown_value(lng_ch, v);
  }
  const std::size_t n = std::min({lat.time.size(), lat.values.size(), lng.size()});
  DistanceSeries out{
      std::vector<double>(lat.time.begin(), lat.time.begin() + static_cast<std::ptrdiff_t>(n)),
      std::vector<double>(n, 0.0)};
  for (std::size_t i = 1; i < n; ++i) {
    const double p0 = lat.values[i - 1] * kRad, p1 = lat.values[i] * kRad;
    const double dp = std::sin((p1 - p0) / 2.0);
    // The sine is squared below, so a step across the 180° meridian, from 179.999 to -179.999,
    // counts as 0.002° and not as a turn round the globe.
    const double dl = std::sin((lng[i] - lng[i - 1]) * kRad / 2.0);
    const double a = dp * dp + std::cos(p0) * std::cos(p1) * dl * dl;
    // Haversine distance, where the diameter stands for twice the radius: 0.001° of latitude alone
    // adds about 111.2 m.
    out.distance[i] = out.distance[i - 1] + kEarthDiameterM * std::asin(std::sqrt(a));
  }
  return out;
}

}  // namespace

std::optional<DistanceSeries> compute_distance_series(const Dataset& ds) {
  // The first name found decides: a speed channel without samples gives an empty series, not a
  // fall back to positions.
  for (const char* name : {"gps_speed_kmh", "speed"}) {
    if (const auto i = find_channel(ds, name)) return from_speed(ds, ds.channels[*i]);
  }
  const auto pair = best_position_channel_indices(ds);
  if (!pair) return std::nullopt;
  return from_positions(ds, ds.channels[pair->first], ds.channels[pair->second]);
}

}  // namespace vexo
