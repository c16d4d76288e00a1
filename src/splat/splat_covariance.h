#pragma once

#include <array>

namespace vexo::splat {

// The covariance R·diag(scale)²·Rᵀ as xx, xy, xz, yy, yz, zz. The rotation (w, x, y, z) need
// not be of unit length; a zero one gives NaN entries.
std::array<float, 6> covariance_from_scale_rotation(const std::array<float, 3>& scale,
                                                    const std::array<float, 4>& rotation);

}  // namespace vexo::splat
