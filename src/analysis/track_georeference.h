#pragma once
// Places a track recorded in a flat frame (the channels "pos_x" and "pos_y", as the OpenF1
// service gives them) on the Earth: centred on its mean point, scaled to metres, turned, and
// converted to latitude and longitude around an origin on the WGS84 ellipsoid with the
// radii of curvature at the origin (a local tangent-plane approximation).

#include "data/dataset.h"
#include "data/lap.h"

namespace vexo {

// Writes the computed channels "gps_lat" and "gps_lng" (unit "°") from the first channels
// named exactly "pos_x" and "pos_y", paired by index over the shorter of the two, on the
// first times of "pos_x"'s own time base (none when it has none). False, with nothing
// written, without both channels or without a sample.
bool georeference_track(Dataset& ds, const GeoTransform& transform);

}  // namespace vexo
