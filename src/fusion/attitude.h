#pragma once
// Attitude algebra of the fusion filters: quaternions (x, y, z, w) with Hamilton products,
// rotating body vectors (forward, right, down) into navigation axes (north, east, down).

#include <Eigen/Core>
#include <cmath>

namespace vexo::fusion {

struct Quat {
  double x = 0, y = 0, z = 0, w = 1;
};

using Vec3 = Eigen::Matrix<double, 3, 1>;
using Mat3 = Eigen::Matrix<double, 3, 3>;

inline Quat operator*(const Quat& a, const Quat& b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Quat conjugate(const Quat& q) {
  return {-q.x, -q.y, -q.z, q.w};
}

// The unit quaternion of rotation vector `u`: the identity when |u/2|² is at most the square
// of the double epsilon (2^-104), where the sine ratio would lose every digit.
inline Quat rotation_quat(const Vec3& u) {
  const Vec3 h = 0.5 * u;
  const double n2 = h.squaredNorm();
  if (n2 <= 4.930380657631324e-32) return {};  // a NaN rotation spreads
  const double n = std::sqrt(n2);
  const double s = std::sin(n) / n;
  return {h.x() * s, h.y() * s, h.z() * s, std::cos(n)};
}

// The rotation matrix of q (not assumed unit: the filters never renormalise).
inline Mat3 rotation_matrix(const Quat& q) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  Mat3 r;
  r << w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y), 2 * (x * y + w * z),
      w * w - x * x + y * y - z * z, 2 * (y * z - w * x), 2 * (x * z - w * y), 2 * (y * z + w * x),
      w * w - x * x - y * y + z * z;
  return r;
}

// [u×], so that skew(u) a = u × a.
inline Mat3 skew(const Vec3& u) {
  Mat3 m;
  m << 0, -u.z(), u.y(), u.z(), 0, -u.x(), -u.y(), u.x(), 0;
  return m;
}

struct EulerAngles {
  double roll = 0, pitch = 0, yaw = 0;  // radians
};

// Roll, pitch and yaw of `r` (z-y-x order); at ±90° pitch (and for a NaN matrix) yaw is 0 and
// the roll takes the whole rotation about the vertical.
inline EulerAngles euler_angles(const Mat3& r) {
  const double s = r(2, 0);
  if (std::abs(s) < 1.0) {
    const double pitch = -std::asin(s);
    const double c = std::cos(pitch);
    return {std::atan2(r(2, 1) / c, r(2, 2) / c), pitch, std::atan2(r(1, 0) / c, r(0, 0) / c)};
  }
  if (s <= -1.0) return {std::atan2(r(0, 1), r(0, 2)), M_PI / 2, 0.0};
  return {-std::atan2(-r(0, 1), -r(0, 2)), -M_PI / 2, 0.0};
}

// The quaternion of roll, pitch and yaw in z-y-x order.
inline Quat euler_quat(double roll, double pitch, double yaw) {
  const double sr = std::sin(roll / 2), cr = std::cos(roll / 2);
  const double sp = std::sin(pitch / 2), cp = std::cos(pitch / 2);
  const double sy = std::sin(yaw / 2), cy = std::cos(yaw / 2);
  return {sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy, cr * cp * sy - sr * sp * cy,
          cr * cp * cy + sr * sp * sy};
}

// Degrees in [0, 360) of a yaw in radians within [-π, π]. A yaw a hair below 0 would round
// up to 360 once the turn is added; it reads 0.
inline double yaw_degrees(double yaw) {
  const double d = yaw * 57.29577951308232;
  if (!(d < 0)) return d;
  const double wrapped = d + 360.0;
  return wrapped < 360.0 ? wrapped : 0.0;
}

// `a` brought into [-π, π] by whole turns.
inline double wrap_pi(double a) {
  if (!std::isfinite(a)) return a;
  while (a > M_PI) a -= 2 * M_PI;
  while (a < -M_PI) a += 2 * M_PI;
  return a;
}

}  // namespace vexo::fusion
