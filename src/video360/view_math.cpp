#include "video360/view_math.h"

// Stub for the parallel work: replaced by the view orientation.
namespace vexo {

Quat quat_mul(const Quat& a, const Quat&) { return a; }
Quat quat_conjugate(const Quat& q) { return q; }
Vec3 rotate(const Quat&, Vec3 v) { return v; }
Quat view_quaternion(float, float, float) { return {}; }
Quat rotation_between(Vec3, Vec3) { return {}; }
Quat view_rotation(float, float, const std::optional<Quat>&) { return {}; }
std::optional<Quat> mount_level_orientation(float, const std::optional<Vec3>&) {
  return std::nullopt;
}
CameraRays camera_rays(const Quat&, float, std::uint32_t, std::uint32_t) { return {}; }
std::array<float, 2> lrv_pixel(Vec3, float, float) { return {}; }
ViewOutputSize view_output_size(std::uint32_t, std::uint32_t) { return {}; }

}  // namespace vexo
