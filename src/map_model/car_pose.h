#pragma once
// The car's place and heading at a time, from a session's position channels, and the pieces
// of its map track inside given time ranges.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "map_model/gps_map_state.h"

namespace vexo {

struct CarPose {
  double lat = 0.0;
  double lon = 0.0;
  std::optional<double> heading;  // radians, 0 north, clockwise
};

struct SlipInput {
  std::string channel;  // slip angle in degrees
  double multiplier = 1.0;
};

// The channel's shown value at `t` by the nearest-sample rule (ties to the earlier sample,
// clamped to the first and last), on its own time base or the dataset's; NaN without samples.
double channel_value_nearest(const Dataset& ds, const Channel& ch, double t);

// The direction from one fix to another, radians clockwise from north; none when they are
// the same place (the car stands still).
std::optional<double> heading_between(double lat1, double lon1, double lat2, double lon2);

std::optional<CarPose> car_pose_at(const Dataset& ds, const std::string& lat_name,
                                   const std::string& lng_name,
                                   const std::optional<SlipInput>& slip, double t);

// One piece per range, in range order: the track's [lon, lat] points whose times lie within it.
std::vector<std::vector<LonLat>> track_pieces(const Dataset& ds, const std::string& lat_name,
                                              const std::string& lng_name,
                                              const std::vector<std::pair<double, double>>& ranges);

}  // namespace vexo
