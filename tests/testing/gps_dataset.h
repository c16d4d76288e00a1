#pragma once
// A session of nothing but a GPS track: the channels gps_lat and gps_lng on its time base.

#include <span>

#include "data/dataset.h"

namespace vexo::testing {

inline Dataset gps_dataset(std::span<const double> t, std::span<const double> lat,
                           std::span<const double> lng) {
  Dataset ds;
  ds.time = to_samples(t);
  ds.channels.push_back({.name = "gps_lat", .values = to_samples(lat)});
  ds.channels.push_back({.name = "gps_lng", .values = to_samples(lng)});
  return ds;
}

}  // namespace vexo::testing
