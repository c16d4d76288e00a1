#pragma once
// Places a track recorded in a flat frame (the channels "pos_x" and "pos_y", as the OpenF1
// service gives them) on the Earth: centred on its mean point, scaled to metres, turned, and
// converted to latitude and longitude around an origin on the WGS84 ellipsoid with the
// radii of curvature at the origin (a local tangent-plane approximation).

#include <cstddef>
#include <optional>

#include "data/dataset.h"
#include "data/lap.h"

namespace vexo {

// What a georeference wrote.
struct TrackGeoreference {
  std::size_t paired = 0;  // samples converted: the length of "gps_lat" and "gps_lng"
  // Samples of "pos_x" or "pos_y" that found no partner and were not converted.
  bool samples_left_out = false;
  bool operator==(const TrackGeoreference&) const = default;
};

// The computed channels "gps_lat" and "gps_lng" (unit "°") made from the first channels
// named exactly "pos_x" and "pos_y", sharing one time base (none: the dataset's).
struct GeoreferencedTrack {
  Samples lat;
  Samples lng;
  SharedTime times;
  TrackGeoreference outcome;
};

// The two are built independently by some sources (a row may give x without y), so sample k
// of one is not always the instant of sample k of the other. When both lie on the same
// times (one storage, or equal times over the shorter length) they are paired by index over
// the shorter count, on the first times of pos_x's own time base (none when it uses the
// dataset's). Otherwise the samples at equal times are paired, and the result carries those
// common times as its own time base.
//
// None without both channels or without a pair.
std::optional<GeoreferencedTrack> georeference_track(const Dataset& ds,
                                                     const GeoTransform& transform);

}  // namespace vexo
