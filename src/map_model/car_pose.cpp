/*
 * Samples a session's latitude and longitude channels to place the car at a time, and cuts the map
 * track into time ranges. The pose lookup picks one channel pair, reads both at the asked time,
 * then reads them again a few samples to either side for a direction, which a slip angle may turn.
 * Channels are read by time, not by row, so the two may have different time bases.
 */
#include "map_model/car_pose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/position_source.h"
#include "map_model/map_view_model.h"

namespace vexo {

namespace {

constexpr double kCarPoseDegToRad = std::numbers::pi / 180.0;

// The latitude and longitude channels by exact name, else the session's best pair.
std::optional<std::pair<std::size_t, std::size_t>> pose_channels(const Dataset& ds,
                                                                 const std::string& lat_name,
                                                                 const std::string& lng_name) {
  // Both names must match. If either is missing the other is dropped too, so a named channel is
  // not paired with a guessed one.
  const auto lat = find_channel_exact(ds, lat_name);
  const auto lng = find_channel_exact(ds, lng_name);
  if (lat && lng) return std::pair{*lat, *lng};
  return best_position_channel_indices(ds);
}

}  // namespace

double channel_value_nearest(const Dataset& ds, const Channel& ch, double t) {
  const std::span<const double> time = effective_time(ds, ch);
  const std::size_t n = std::min(time.size(), ch.values.size());
  if (n == 0) return std::numeric_limits<double>::quiet_NaN();
  return shown_value(ch, ch.values[nearest_time_index(time, n, t)]);
}

std::optional<double> heading_between(double lat1, double lon1, double lat2, double lon2) {
  const double north = lat2 - lat1;
  // A degree of longitude shrinks with the cosine of the latitude, taken here midway. At latitude
  // 60, steps of 0.001 north and 0.002 east both count as 0.001, so the heading is π/4.
  const double east = std::cos((lat1 + lat2) / 2.0 * kCarPoseDegToRad) * (lon2 - lon1);
  if (std::abs(north) < 1e-12 && std::abs(east) < 1e-12) return std::nullopt;
  return std::atan2(east, north);
}

std::optional<CarPose> car_pose_at(const Dataset& ds, const std::string& lat_name,
                                   const std::string& lng_name,
                                   const std::optional<SlipInput>& slip, double t) {
  const auto channels = pose_channels(ds, lat_name, lng_name);
  if (!channels) return std::nullopt;
  const Channel& lat_ch = ds.channels[channels->first];
  const Channel& lng_ch = ds.channels[channels->second];
  CarPose pose;
  pose.lat = channel_value_nearest(ds, lat_ch, t);
  pose.lon = channel_value_nearest(ds, lng_ch, t);
  if (!std::isfinite(pose.lat) || !std::isfinite(pose.lon)) return std::nullopt;
  // Exactly 0, 0 counts as no fix, not as a place.
  if (pose.lat == 0.0 && pose.lon == 0.0) return std::nullopt;

  const std::span<const double> time = effective_time(ds, lat_ch);
  const std::size_t d = time.size();
  if (d < 2) return pose;
  const auto below =
      static_cast<std::size_t>(std::lower_bound(time.begin(), time.end(), t) - time.begin());
  const std::size_t k = std::min(below, d - 1);
  // k is the first sample at or after t, or the last one when t lies past the end. The direction
  // spans three samples each way, clamped: in a long channel k = 10 takes samples 7 and 13, k = 1
  // takes 0 and 4. Testing k first keeps the unsigned k - 3 from wrapping.
  const double t1 = time[k >= 3 ? k - 3 : 0];
  const double t2 = time[std::min(k + 3, d - 1)];
  pose.heading =
      heading_between(channel_value_nearest(ds, lat_ch, t1), channel_value_nearest(ds, lng_ch, t1),
                      channel_value_nearest(ds, lat_ch, t2), channel_value_nearest(ds, lng_ch, t2));
  // The sum is not brought back into −π…π.
  if (pose.heading && slip) {
    if (const auto index = find_channel_exact(ds, slip->channel)) {
      const double degrees = channel_value_nearest(ds, ds.channels[*index], t);
      // A missing slip sample leaves the track's direction rather than losing the heading.
      if (std::isfinite(degrees)) *pose.heading += slip->multiplier * degrees * kCarPoseDegToRad;
    }
  }
  return pose;
}

std::vector<std::vector<LonLat>> track_pieces(
    const Dataset& ds, const std::string& lat_name, const std::string& lng_name,
    const std::vector<std::pair<double, double>>& ranges) {
  std::vector<std::vector<LonLat>> pieces;
  if (ranges.empty()) return pieces;
  const MapTrack track = build_map_track(ds, lat_name, lng_name, std::nullopt);
  const std::vector<double>& times = track.times;
  pieces.reserve(ranges.size());
  for (const auto& [start, end] : ranges) {
    // Both ends count: with times 0, 1, 2, 3 the range 1 to 2 gives lo = 1 and hi = 3, so points 1
    // and 2.
    const auto lo = static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), start) -
                                             times.begin());
    const auto hi =
        static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), end) - times.begin());
    // Added before the test, so a range without points, or one that ends before it starts, still
    // holds its index with an empty piece.
    auto& piece = pieces.emplace_back();
    if (hi > lo && hi <= track.points.size()) {
      piece.assign(track.points.begin() + static_cast<std::ptrdiff_t>(lo),
                   track.points.begin() + static_cast<std::ptrdiff_t>(hi));
    }
  }
  return pieces;
}

}  // namespace vexo
