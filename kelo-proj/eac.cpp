#include "kelo-proj/eac.h"

// Stub for the parallel work: replaced by the cube-layout lookup.
namespace kelo::proj {

std::uint32_t face_left(const EacLayout&, const EacFace&) { return 0; }
std::uint32_t face_top(const EacLayout&) { return 0; }
const EacFace* eac_face_placement(const EacLayout&, std::uint8_t) { return nullptr; }
FaceHit direction_to_face(const EacLayout&, Vec3) { return {}; }
std::optional<Vec3> texel_direction(const EacLayout&, std::uint64_t, float, float) {
  return std::nullopt;
}
std::optional<HintedHit> direction_to_face_hinted(const EacLayout&, Vec3, std::uint8_t&) {
  return std::nullopt;
}
float atan_poly(float t) { return t; }

}  // namespace kelo::proj
