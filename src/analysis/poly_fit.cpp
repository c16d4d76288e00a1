#include "analysis/poly_fit.h"

namespace vexo {

std::optional<std::vector<double>> least_squares_polynomial(std::span<const double>,
                                                            std::span<const double>, unsigned,
                                                            std::size_t) {
  return std::nullopt;
}
double eval_polynomial(std::span<const double>, double) { return 0.0; }

}  // namespace vexo
