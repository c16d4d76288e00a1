#pragma once
// The orientation of a 360 view and its rays. Quaternions are (w, x, y, z) and turn
// directions of the camera frame (x right, y up, z forward); a positive yaw turns the view
// towards +x, a positive pitch turns the forward axis towards −y (looks down).

#include <array>
#include <cstdint>
#include <optional>

#include "kelo-proj/eac.h"

namespace vexo {

using kelo::proj::Vec3;

struct Quat {
  float w = 1, x = 0, y = 0, z = 0;
  bool operator==(const Quat&) const = default;
};

// The views' own degree factor, in single precision as their angles are.
inline constexpr float kViewDegToRad = 0.017453292f;
// Focal length of the light proxy's fisheye halves, as a fraction of the frame height.
inline constexpr float kLrvFocal = 0.314f;

Quat quat_mul(const Quat& a, const Quat& b);
Quat quat_conjugate(const Quat& q);
Vec3 rotate(const Quat& q, Vec3 v);

// q_y(yaw) · q_x(pitch) · q_z(roll), angles in radians.
Quat view_quaternion(float yaw, float pitch, float roll);
// The shortest arc from a to b (both normalised here).
Quat rotation_between(Vec3 a, Vec3 b);
// The view's rotation: O · V with V from yaw and pitch in degrees, V alone without O.
Quat view_rotation(float yaw_deg, float pitch_deg, const std::optional<Quat>& orientation);

// The mount rotation about +z, levelled by the camera's gravity when it is usable; nothing
// for an unmounted camera without gravity.
std::optional<Quat> mount_level_orientation(float mount_deg, const std::optional<Vec3>& gravity);

struct CameraRays {
  Vec3 origin{};  // unnormalised ray through the centre of the top-left pixel
  Vec3 dx{};      // from one column to the next
  Vec3 dy{};      // from one row to the next
};
CameraRays camera_rays(const Quat& q, float fov_deg, std::uint32_t width, std::uint32_t height);

// A ray's pixel in a dual-fisheye frame of W × H (front lens left, rear lens right).
std::array<float, 2> lrv_pixel(Vec3 ray, float frame_width, float frame_height);

// The picture size for a wanted size: at least 16 each way, within 1280 × 720, the wanted
// aspect kept, never upscaled.
struct ViewOutputSize {
  std::uint32_t width = 16;
  std::uint32_t height = 16;
  bool operator==(const ViewOutputSize&) const = default;
};
ViewOutputSize view_output_size(std::uint32_t wanted_width, std::uint32_t wanted_height);

}  // namespace vexo
