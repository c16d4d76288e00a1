/*
 * Finds a starting direction by scanning forward from one fix to the first usable one far enough
 * away, on a locally flat earth.
 */
#include "fusion/track_bearing.h"

#include <cmath>

namespace vexo::fusion {

std::optional<double> first_track_bearing(const GpsSeries& gps, std::size_t start) {
  if (!gps.lat || !gps.lon || start >= gps.lat->size()) return std::nullopt;
  const double lat0 = (*gps.lat)[start], lon0 = (*gps.lon)[start];
  // Latitude is in radians; meridians converge by its cosine.
  const double east_scale = std::cos(lat0);
  constexpr double kEarthRadius = 6371000.0;  // a bearing needs only the ratio of the two
  for (std::size_t i = start + 1; i < gps.lat->size(); ++i) {
    if (!usable_fix(gps, i)) continue;
    const double north = ((*gps.lat)[i] - lat0) * kEarthRadius;
    const double east = ((*gps.lon)[i] - lon0) * kEarthRadius * east_scale;
    // Due east gives π/2; a NaN distance fails the test.
    if (std::hypot(north, east) >= kTrackForHeading) return std::atan2(east, north);
  }
  return std::nullopt;
}

}  // namespace vexo::fusion
