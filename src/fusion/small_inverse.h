#pragma once
// The exact inverse of a filter's small innovation matrix (1 × 1 to 3 × 3) from its
// adjugate, and none when its determinant is exactly zero: the filters skip such an update
// rather than divide by a near-singular pivot a factorisation would pick.

#include <Eigen/Core>
#include <optional>

namespace vexo::fusion {

template <int M>
using SquareMatrix = Eigen::Matrix<double, M, M>;

template <int M>
std::optional<SquareMatrix<M>> adjugate_inverse(const SquareMatrix<M>& s) {
  SquareMatrix<M> adj;
  double det = 0;
  if constexpr (M == 1) {
    adj(0, 0) = 1.0;
    det = s(0, 0);
  } else if constexpr (M == 2) {
    adj << s(1, 1), -s(0, 1), -s(1, 0), s(0, 0);
    det = s(0, 0) * s(1, 1) - s(0, 1) * s(1, 0);
  } else {
    static_assert(M == 3);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        // Cofactor (r, c) lands at (c, r) of the adjugate.
        const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
        adj(c, r) = s(r1, c1) * s(r2, c2) - s(r1, c2) * s(r2, c1);
      }
    det = s(0, 0) * adj(0, 0) + s(0, 1) * adj(1, 0) + s(0, 2) * adj(2, 0);
  }
  if (det == 0.0) return std::nullopt;
  return adj / det;
}

}  // namespace vexo::fusion
