#include "analysis/poly_fit.h"

#include <Eigen/Dense>
#include <Eigen/SVD>
#include <algorithm>
#include <cmath>

namespace vexo {

std::optional<std::vector<double>> least_squares_polynomial(std::span<const double> xs,
                                                            std::span<const double> ys,
                                                            unsigned degree, std::size_t stride) {
  const std::size_t step = std::max<std::size_t>(stride, 1);
  const std::size_t m = std::min(xs.size(), ys.size());
  std::size_t pairs = 0;
  for (std::size_t i = 0; i < m; i += step) {
    if (std::isfinite(xs[i]) && std::isfinite(ys[i])) ++pairs;
  }
  if (pairs <= degree) return std::nullopt;

  const Eigen::Index rows = static_cast<Eigen::Index>(pairs);
  const Eigen::Index cols = static_cast<Eigen::Index>(degree) + 1;
  Eigen::MatrixXd a(rows, cols);
  Eigen::VectorXd b(rows);
  Eigen::Index row = 0;
  for (std::size_t i = 0; i < m; i += step) {
    if (!(std::isfinite(xs[i]) && std::isfinite(ys[i]))) continue;
    for (Eigen::Index k = 0; k < cols; ++k) a(row, k) = std::pow(xs[i], static_cast<double>(k));
    b(row) = ys[i];
    ++row;
  }

  // Powers of large x values overflow: a matrix that is not finite has no meaningful fit.
  if (!a.allFinite()) return std::nullopt;
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
  if (svd.info() != Eigen::Success) return std::nullopt;

  // The pseudo-inverse by hand: Eigen's own threshold is relative to the largest singular
  // value, while a singular value is dropped here when it is not above an absolute bound.
  const Eigen::VectorXd& s = svd.singularValues();
  Eigen::VectorXd projected = svd.matrixU().transpose() * b;
  for (Eigen::Index k = 0; k < s.size(); ++k) {
    projected(k) = s(k) > kPolyFitSingularCutoff ? projected(k) / s(k) : 0.0;
  }
  const Eigen::VectorXd c = svd.matrixV() * projected;
  if (!c.allFinite()) return std::nullopt;
  return std::vector<double>(c.data(), c.data() + c.size());
}

double eval_polynomial(std::span<const double> c, double x) {
  double acc = 0.0;
  for (std::size_t j = c.size(); j-- > 0;) acc = acc * x + c[j];
  return acc;
}

}  // namespace vexo
