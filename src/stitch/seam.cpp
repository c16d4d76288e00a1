/*
 * Reduces a direction to its angle around the lens axis and uses that to look up the overlap width
 * in the profile.
 */
#include "stitch/seam.h"

#include <cmath>

namespace vexo {

bool any_seam_present(const SeamOffsets& offsets) {
  for (const auto& o : offsets)
    if (o.present) return true;
  return false;
}

float seam_angle_deg(kelo::proj::Vec3 direction) {
  // Around the lens axis (z), starting 45 degrees before straight up.
  const float deg = std::atan2(-direction[0], direction[1]) * 57.295780f + 45;
  // The sum runs from -135 to 225, and fmod keeps the sign.
  float a = std::fmod(deg, 360.0f);
  if (a < 0) a += 360;
  return a;
}

float seam_overlap_width(kelo::proj::Vec3 direction, const SeamProfile& profile) {
  const std::size_t n = profile.bytes.size();
  if (n == 0) return 0;
  const float at = std::floor(seam_angle_deg(direction) / 360 * static_cast<float>(n));
  std::size_t index = 0;
  // With 4 bytes, 100 degrees gives 1.11, so byte 1; an angle rounded up to 360 takes the last
  // byte.
  if (at > 0) index = at >= static_cast<float>(n - 1) ? n - 1 : static_cast<std::size_t>(at);
  return static_cast<float>(profile.bytes[index]) * profile.scale;
}

}  // namespace vexo
