#pragma once
// Least-squares polynomials by singular value decomposition.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace vexo {

// Singular values not above this count as zero: an absolute cut-off, so that a rank-deficient
// system gives its minimum-norm solution whatever the scale of the largest singular value.
inline constexpr double kPolyFitSingularCutoff = 1e-12;

// The coefficients c0 … cd (c[k] multiplies x^k) of the degree-d polynomial closest to the
// pairs (xs[i], ys[i]) for i = 0, stride, 2·stride … below the shorter length, pairs with a
// value that is not finite left out. None when there are no more usable pairs than d, or the
// solve gives a value that is not finite.
std::optional<std::vector<double>> least_squares_polynomial(std::span<const double> xs,
                                                            std::span<const double> ys,
                                                            unsigned degree, std::size_t stride);

// c evaluated at x by Horner's rule from the highest coefficient down.
double eval_polynomial(std::span<const double> c, double x);

}  // namespace vexo
