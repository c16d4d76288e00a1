/*
 * Builds a splat's covariance by normalising the quaternion, turning it into a matrix, scaling
 * that matrix and multiplying it by its own transpose.
 */
#include "splat/splat_covariance.h"

#include <cmath>

namespace vexo::splat {

std::array<float, 6> covariance_from_scale_rotation(const std::array<float, 3>& scale,
                                                    const std::array<float, 4>& rotation) {
  // Double precision throughout: the small scales of trained splats square to values a float
  // sum would round badly.
  const double len = std::sqrt(double(rotation[0]) * rotation[0] + double(rotation[1]) * rotation[1] +
                               double(rotation[2]) * rotation[2] + double(rotation[3]) * rotation[3]);
  // Dividing by the length lets any non-zero quaternion serve: (2, 0, 0, 0) gives the identity.
  const double w = rotation[0] / len, x = rotation[1] / len, y = rotation[2] / len,
               z = rotation[3] / len;
  const double r[3][3] = {
      {w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y)},
      {2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)},
      {2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z}};
  double m[3][3];
  // Column j takes scale j, so the product below holds each scale squared.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = r[i][j] * double(scale[j]);
  const auto sigma = [&m](int i, int j) {
    return float(m[i][0] * m[j][0] + m[i][1] * m[j][1] + m[i][2] * m[j][2]);
  };
  // The matrix is symmetric, so six entries suffice. No rotation with scales 1, 2, 3 gives 1, 0,
  // 0, 4, 0, 9.
  return {sigma(0, 0), sigma(0, 1), sigma(0, 2), sigma(1, 1), sigma(1, 2), sigma(2, 2)};
}

}  // namespace vexo::splat
