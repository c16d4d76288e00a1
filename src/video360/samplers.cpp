#include "video360/samplers.h"

// Stub for the parallel work: replaced by the samplers.
namespace vexo {

Rgb nv12_bilinear_rgb(const kelo::video::Nv12Frame&, float, float) { return {}; }
Rgb sample_track_rgb(const Frames&, std::uint64_t, float, float) { return {}; }
Rgb sample_track_rgb_fast(const Frames&, std::uint64_t, float, float) { return {}; }
Rgb sample_eac_direction(const kelo::proj::EacLayout&, const Frames&, kelo::proj::Vec3,
                         const StitchInput&) {
  return {};
}
Rgb sample_eac_edge_aware(const kelo::proj::EacLayout&, const Frames&, kelo::proj::Vec3,
                          std::uint8_t&) {
  return {};
}

}  // namespace vexo
