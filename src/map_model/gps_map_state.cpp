#include "map_model/gps_map_state.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "analysis/dsp.h"
#include "analysis/resample.h"
#include "base/platform.h"
#include "data/position_source.h"
#include "map_model/tile_provider.h"

namespace vexo {

namespace {

// A channel's shown values on an axis, borrowed from the channel when they are its stored
// values as they are (same axis, no calibration): the position channels of a long session
// hold millions of samples, and a copy of each would cost more than building the track.
// Moved, never copied: `values` may point into `owned`, whose buffer a move keeps.
struct AxisValues {
  Samples owned;
  std::span<const double> values;

  AxisValues() = default;
  AxisValues(AxisValues&&) noexcept = default;
  AxisValues& operator=(AxisValues&&) noexcept = default;
  AxisValues(const AxisValues&) = delete;
  AxisValues& operator=(const AxisValues&) = delete;
};

bool same_axis(std::span<const double> a, std::span<const double> b) {
  return a.data() == b.data() && a.size() == b.size();
}

Samples shown_values_on_axis(const Dataset& ds, std::span<const double> axis, const Channel& ch) {
  const std::span<const double> own = effective_time(ds, ch);
  Samples out = fresh_sample_room(same_axis(own, axis) ? ch.values.size() : axis.size());
  if (same_axis(own, axis)) {
    out.assign(ch.values.begin(), ch.values.end());
  } else {
    resample_linear_into(own, ch.values, axis, out);
  }
  // The calibration is affine, so applying it after the interpolation gives the same values.
  if (ch.cal) {
    for (double& v : out) v = shown_value(ch, v);
  }
  return out;
}

AxisValues values_on_axis(const Dataset& ds, std::span<const double> axis, const Channel& ch) {
  AxisValues out;
  if (!ch.cal && same_axis(effective_time(ds, ch), axis)) {
    out.values = ch.values;
  } else {
    out.owned = shown_values_on_axis(ds, axis, ch);
    out.values = out.owned;
  }
  return out;
}

// Room for n entries of a track's list. At 10^7 fixes the lists take some 500 MB, and
// faulting fresh memory in costs more than the whole walk over the fixes: a rebuild of a
// track of about the same size writes over the previous track's pages, and fresh room is
// asked in large pages before its first touch. A list far larger than needed is let go.
template <class T>
void reserve_room(std::vector<T>& list, std::size_t n) {
  list.clear();
  if (list.capacity() / 2 > n) std::vector<T>().swap(list);
  if (list.capacity() >= n) return;
  std::vector<T>().swap(list);
  list.reserve(n);
  platform::prefer_large_pages_for_new(list.data(), n * sizeof(T));
}

bool fix_is_usable(double lat, double lon) {
  return std::isfinite(lat) && std::isfinite(lon) && std::abs(lon) <= 180.0 &&
         std::abs(lat) <= 90.0 && !(lat == 0.0 && lon == 0.0);
}

}  // namespace

LonLat bbox_center(const std::array<double, 4>& bbox) {
  return {(bbox[2] + bbox[3]) / 2.0, (bbox[0] + bbox[1]) / 2.0};
}

GpsMapState new_gps_map_state(const Dataset& ds, std::uint64_t id_salt, std::string lat,
                              std::string lng) {
  GpsMapState map;
  map.id_salt = id_salt;
  map.settings.map_lat = std::move(lat);
  map.settings.map_lng = std::move(lng);
  // The fused slip estimate turns the other way round from the logger's own beta.
  if (const auto slip = find_channel(ds, "fus_slip")) {
    map.settings.map_slip = ds.channels[*slip].name;
    map.settings.map_slip_sign = -1.0;
  } else if (const auto beta = find_channel(ds, "fused_beta")) {
    map.settings.map_slip = ds.channels[*beta].name;
    map.settings.map_slip_sign = 1.0;
  }
  fill_unset(map.settings);
  // Without a colour channel the rebuild leaves the scale at 0..1 and the centre at [0, 0]
  // for an empty track, which is what a new map starts with.
  refresh_map_track(map, ds);
  return map;
}

GpsMapState new_gps_map_state_auto(const Dataset& ds, std::uint64_t id_salt) {
  auto [lat, lng] = best_position_channel_names(ds);
  return new_gps_map_state(ds, id_salt, std::move(lat), std::move(lng));
}

void set_map_position_channels(GpsMapState& state, const Dataset& ds) {
  if (!state.settings.map_gps_manual) {
    if (auto best = best_position_candidate(ds);
        best && (best->lat_channel != map_lat(state.settings) ||
                 best->lng_channel != map_lng(state.settings))) {
      state.settings.map_lat = std::move(best->lat_channel);
      state.settings.map_lng = std::move(best->lng_channel);
    }
  }
  const auto [lat, lng] = map_position_pair(state, ds);
  if (lat != state.track_lat || lng != state.track_lng) refresh_map_track(state, ds);
}

std::pair<std::string, std::string> map_position_pair(const GpsMapState& state, const Dataset& ds) {
  return position_pair_or_best(ds, map_lat(state.settings), map_lng(state.settings));
}

void refresh_map_track(GpsMapState& state, const Dataset& ds) {
  MapTrack track;
  track.points = std::move(state.track_points);
  track.latlon = std::move(state.track_latlon);
  track.times = std::move(state.track_times);
  track.values = std::move(state.track_values);
  auto [lat, lng] = map_position_pair(state, ds);
  build_map_track_into(ds, lat, lng, state.settings.map_color, track);
  state.track_lat = std::move(lat);
  state.track_lng = std::move(lng);
  if (!track.points.empty()) state.center = bbox_center(track.bbox);
  state.track_points = std::move(track.points);
  state.track_latlon = std::move(track.latlon);
  state.track_times = std::move(track.times);
  state.bbox = track.bbox;

  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  for (const double v : track.values) {
    if (!std::isfinite(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // A scale needs two distinct ends; no value or a flat channel gets the unit range.
  if (hi > lo) {
    state.color_auto_lo = lo;
    state.color_auto_hi = hi;
  } else {
    state.color_auto_lo = 0.0;
    state.color_auto_hi = 1.0;
  }
  if (map_color_auto(state.settings)) {
    state.settings.map_color_lo = state.color_auto_lo;
    state.settings.map_color_hi = state.color_auto_hi;
  }
  state.track_values = std::move(track.values);
  state.fitted = false;
  ++state.track_version;
}

MapTrack build_map_track(const Dataset& ds, const std::string& lat_name,
                         const std::string& lng_name,
                         const std::optional<std::string>& color_name) {
  MapTrack track;
  build_map_track_into(ds, lat_name, lng_name, color_name, track);
  return track;
}

void build_map_track_into(const Dataset& ds, const std::string& lat_name,
                          const std::string& lng_name, const std::optional<std::string>& color_name,
                          MapTrack& track) {
  const auto lat_index = find_channel_exact(ds, lat_name);
  const auto lng_index = find_channel_exact(ds, lng_name);
  if (!lat_index || !lng_index) {
    track = MapTrack{};
    return;
  }
  track.bbox = MapTrack{}.bbox;
  const Channel& lat_ch = ds.channels[*lat_index];
  const std::span<const double> axis = effective_time(ds, lat_ch);

  const AxisValues lat = values_on_axis(ds, axis, lat_ch);
  const AxisValues lng = values_on_axis(ds, axis, ds.channels[*lng_index]);
  std::optional<AxisValues> valid;
  if (const auto index = find_channel(ds, "gps_valid")) {
    valid = values_on_axis(ds, axis, ds.channels[*index]);
  }
  std::optional<AxisValues> color;
  if (color_name) {
    if (const auto index = find_channel_exact(ds, *color_name)) {
      const Channel& ch = ds.channels[*index];
      color = values_on_axis(ds, axis, ch);
      if (!std::holds_alternative<FilterNone>(ch.filter)) {
        color->owned = to_samples(apply_filter(ch.filter, axis, color->values));
        color->values = color->owned;
      }
    }
  }

  const std::size_t n = std::min({lat.values.size(), axis.size(), lng.values.size()});
  reserve_room(track.points, n);
  reserve_room(track.latlon, n);
  reserve_room(track.times, n);
  reserve_room(track.values, color ? n : 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto& box = track.bbox;
  for (std::size_t k = 0; k < n; ++k) {
    const double la = lat.values[k];
    const double lo = lng.values[k];
    if (!fix_is_usable(la, lo)) continue;
    // NaN compares false, so a missing validity sample drops the fix too.
    if (valid && !(k < valid->values.size() && valid->values[k] >= 0.5)) continue;
    track.points.push_back({lo, la});
    track.latlon.push_back({la, lo});
    track.times.push_back(axis[k]);
    if (color) track.values.push_back(k < color->values.size() ? color->values[k] : nan);
    box[0] = std::min(box[0], la);
    box[1] = std::max(box[1], la);
    box[2] = std::min(box[2], lo);
    box[3] = std::max(box[3], lo);
  }
}

Samples channel_values_at_times(const Dataset& ds, std::span<const double> time,
                                std::size_t channel) {
  if (channel >= ds.channels.size()) return {};
  return shown_values_on_axis(ds, time, ds.channels[channel]);
}

}  // namespace vexo
