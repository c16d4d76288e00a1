#include "stitch/seam.h"

// Stub for the parallel work: replaced by the seam profile's lookup.
namespace vexo {

bool any_seam_present(const SeamOffsets& offsets) {
  for (const auto& o : offsets)
    if (o.present) return true;
  return false;
}
float seam_angle_deg(kelo::proj::Vec3) { return 0; }
float seam_overlap_width(kelo::proj::Vec3, const SeamProfile&) { return 0; }

}  // namespace vexo
