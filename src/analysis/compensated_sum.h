#pragma once
// A running sum that keeps the low-order part lost by each addition (Neumaier), so that a long
// run of samples sums the same whatever their order: with a plain sum, 1e17 + 1 − 1e17 is 0.

#include <cmath>

namespace vexo {

struct CompensatedSum {
  double sum = 0.0;
  double lost = 0.0;
  void add(double x) {
    const double t = sum + x;
    lost += std::abs(sum) >= std::abs(x) ? (sum - t) + x : (x - t) + sum;
    sum = t;
  }
  double value() const { return sum + lost; }
};

}  // namespace vexo
