#include "stitch/stitch.h"

// Stub for the parallel work: replaced by the seam measurement.
namespace vexo {

SeamOffsets stitch_cube_face_seams(const kelo::video::EacLayout&,
                                   const std::vector<kelo::video::Nv12Frame>&,
                                   std::span<const std::uint8_t>, float) {
  return {};
}

}  // namespace vexo
