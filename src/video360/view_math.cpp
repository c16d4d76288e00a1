/*
 * Turns the aim of a 360 view into rays, and rays into picture positions. Yaw and pitch become a
 * quaternion, optionally with a camera orientation multiplied on its left. camera_rays applies
 * that rotation to one origin ray and two pixel steps, so a caller reaches the other pixels by
 * addition. lrv_pixel goes the other way, from a ray to a place in a dual-fisheye frame. The
 * functions share no state, so they may be called in any order.
 */
#include "video360/view_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexo {
namespace {

Vec3 cross(Vec3 a, Vec3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(Vec3 a, Vec3 b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec3 normalised(Vec3 v) {
  const float len2 = dot(v, v);
  // Written as a negated test so that NaN is caught as well as zero: both come back unchanged
  // instead of being divided.
  if (!(len2 > 0)) return v;
  const float inv = 1.0f / std::sqrt(len2);
  return {v[0] * inv, v[1] * inv, v[2] * inv};
}

Quat normalised(Quat q) {
  const float len2 = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
  if (!(len2 > 0)) return q;
  const float inv = 1.0f / std::sqrt(len2);
  return {q.w * inv, q.x * inv, q.y * inv, q.z * inv};
}

// A turn by `angle` radians about a unit axis.
Quat axis_angle(Vec3 axis, float angle) {
  const float s = std::sin(angle * 0.5f);
  return {std::cos(angle * 0.5f), axis[0] * s, axis[1] * s, axis[2] * s};
}

// Converting an out-of-range double to an integer is undefined, so NaN, negative and too large
// values are settled before the cast.
std::uint32_t saturate_u32(double v) {
  if (!(v > 0)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

}  // namespace

Quat quat_mul(const Quat& a, const Quat& b) {
  return {
      a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
      a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Quat quat_conjugate(const Quat& q) {
  return {q.w, -q.x, -q.y, -q.z};
}

Vec3 rotate(const Quat& q, Vec3 v) {
  // v + w t + u × t with t = 2 u × v: the sandwich q v q* without building quaternions.
  const Vec3 u{q.x, q.y, q.z};
  const Vec3 t0 = cross(u, v);
  const Vec3 t{2 * t0[0], 2 * t0[1], 2 * t0[2]};
  const Vec3 ut = cross(u, t);
  return {v[0] + q.w * t[0] + ut[0], v[1] + q.w * t[1] + ut[1], v[2] + q.w * t[2] + ut[2]};
}

// The rightmost factor acts first: roll, then pitch, then yaw about the vertical, so yaw does not
// tilt the horizon.
Quat view_quaternion(float yaw, float pitch, float roll) {
  const Quat qy = axis_angle({0, 1, 0}, yaw);
  const Quat qx = axis_angle({1, 0, 0}, pitch);
  const Quat qz = axis_angle({0, 0, 1}, roll);
  return quat_mul(quat_mul(qy, qx), qz);
}

Quat rotation_between(Vec3 a, Vec3 b) {
  a = normalised(a);
  b = normalised(b);
  const float d = dot(a, b);
  if (d >= 0.999999f) return {};
  // Near opposite vectors both 1 + d and the cross product approach zero, so the formula below has
  // no axis left; a half turn has w = cos 90° = 0.
  if (d <= -0.999999f) {
    // Any axis perpendicular to a serves; take the one from the coordinate axis a leans
    // least towards, so the cross product does not vanish.
    Vec3 axis = cross(a, {1, 0, 0});
    if (dot(axis, axis) < 1e-6f) axis = cross(a, {0, 1, 0});
    axis = normalised(axis);
    return {0, axis[0], axis[1], axis[2]};
  }
  const Vec3 c = cross(a, b);
  // (1 + cos θ, a × b) is the half-angle quaternion times 2 cos(θ/2), which normalising removes.
  // For a = x and b = y it is (1, 0, 0, 1), giving (0.707, 0, 0, 0.707), a quarter turn about z.
  return normalised(Quat{1 + d, c[0], c[1], c[2]});
}

Quat view_rotation(float yaw_deg, float pitch_deg, const std::optional<Quat>& orientation) {
  const Quat v = view_quaternion(yaw_deg * kViewDegToRad, pitch_deg * kViewDegToRad, 0);
  return orientation ? quat_mul(*orientation, v) : v;
}

std::optional<Quat> mount_level_orientation(float mount_deg, const std::optional<Vec3>& gravity) {
  const Quat r = axis_angle({0, 0, 1}, mount_deg * kViewDegToRad);
  if (gravity) {
    // Gravity is taken into the frame before the mount turn, because the levelling arc is
    // multiplied on the right of r. The product then carries +y onto the measured gravity
    // direction.
    Vec3 g = rotate(quat_conjugate(r), *gravity);
    // Zero or NaN gravity passes through unchanged and fails the length test below; a unit g is
    // accepted up to about 150° from +y.
    g = normalised(g);
    // An upside-down or unusable gravity would flip the picture: keep the mount alone.
    if (std::sqrt(dot(g, g)) >= 0.5f && g[1] >= -0.87f)
      return quat_mul(r, rotation_between({0, 1, 0}, g));
  }
  if (std::fabs(mount_deg) < 0.001f) return std::nullopt;
  return r;
}

// The field of view is horizontal, and t is half the image width at distance 1. With width 4 the
// columns lie at -0.75t, -0.25t, 0.25t and 0.75t, symmetric about the axis. Both sizes are
// divisors and must not be zero.
CameraRays camera_rays(const Quat& q, float fov_deg, std::uint32_t width, std::uint32_t height) {
  const float t = std::tan(fov_deg * kViewDegToRad * 0.5f);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float k = h / w;
  const Vec3 origin{(1 / w - 1) * t, (1 - 1 / h) * t * k, 1};
  const Vec3 dx{2 * t / w, 0, 0};
  const Vec3 dy{0, -2 * t * k / h, 0};
  return {rotate(q, origin), rotate(q, dx), rotate(q, dy)};
}

std::array<float, 2> lrv_pixel(Vec3 ray, float frame_width, float frame_height) {
  Vec3 d = normalised(ray);
  float cx = frame_height / 2;
  if (d[2] < 0) {
    // The rear lens is the front one turned half a turn about the vertical.
    d = {-d[0], d[1], -d[2]};
    cx = frame_width - frame_height / 2;
  }
  const float theta = std::acos(std::clamp(d[2], -1.0f, 1.0f));
  // The distance from the lens centre grows linearly with the angle. In a 200 × 100 frame the ray
  // (1, 0, 0) has theta 1.571 and rho 49.3, so it lands at (99.3, 50).
  const float rho = kLrvFocal * frame_height * theta;
  const float rxy = std::sqrt(d[0] * d[0] + d[1] * d[1]);
  // On the lens axis there is no direction to divide out, and rho is about zero, so this default
  // still gives the centre.
  float c = 1, s = 0;
  if (rxy > 1e-9f) {
    c = d[0] / rxy;
    s = d[1] / rxy;
  }
  return {cx + rho * c, frame_height / 2 - rho * s};
}

// The smaller ratio limits both sides: 1920 × 1080 scales by 0.667 to 1280 × 720. The minimum wins
// over the aspect: 5000 × 16 scales by 0.256 to 1280 × 4, and the height is raised to 16.
ViewOutputSize view_output_size(std::uint32_t wanted_width, std::uint32_t wanted_height) {
  const double w = std::max<std::uint32_t>(wanted_width, 16);
  const double h = std::max<std::uint32_t>(wanted_height, 16);
  double s = 1;
  for (const double ratio : {1280 / w, 720 / h})
    if (ratio < s) s = ratio;  // a NaN ratio never wins
  const auto side = [](double v) {
    return std::max<std::uint32_t>(saturate_u32(std::round(v)), 16);
  };
  return {side(w * s), side(h * s)};
}

}  // namespace vexo
