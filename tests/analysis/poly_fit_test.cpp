// Least-squares polynomials against numpy (polyfit, and lstsq on rank-deficient systems),
// and the cases without a fit.

#include "analysis/poly_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/fixture_expected.h"
#include "analysis/series_testing.h"

namespace vexo {
namespace {

constexpr double kPolyFitNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> poly_fit_fixture(const std::string& name) {
  return testing::read_f64(std::string(VEXO_FIXTURES_DIR "/xy_numpy/") + name + ".f64");
}

TEST(LeastSquaresPolynomial, MatchesNumpyIncludingRankDeficientSystems) {
  const auto cases = testing::read_key_values(VEXO_FIXTURES_DIR "/xy_numpy/fit_cases.txt");
  int checked = 0;
  for (const auto& [name, p] : cases) {
    if (p.size() != 2) continue;
    SCOPED_TRACE(name);
    const auto x = poly_fit_fixture(name + "_x");
    const auto y = poly_fit_fixture(name + "_y");
    const auto want = poly_fit_fixture(name + "_coef");
    const auto got =
        least_squares_polynomial(x, y, static_cast<unsigned>(p[0]), static_cast<std::size_t>(p[1]));
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->size(), want.size());
    double scale = 1.0;
    for (const double w : want) scale = std::max(scale, std::abs(w));
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_NEAR((*got)[k], want[k], 1e-8 * scale) << "coefficient " << k;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 7) << "fixture missing";
}

// A fit needs more usable pairs than its degree; pairs with a missing value do not count.
TEST(LeastSquaresPolynomial, NeedsMorePairsThanTheDegree) {
  const std::vector<double> x3{0.0, 1.0, 2.0};
  const std::vector<double> y3{1.0, -1.0, 4.0};
  EXPECT_FALSE(least_squares_polynomial(x3, y3, 3, 1).has_value());
  EXPECT_TRUE(least_squares_polynomial(x3, y3, 2, 1).has_value());

  const std::vector<double> x4{0.0, 1.0, 2.0, 3.5};
  const std::vector<double> y4{1.0, -1.0, 4.0, 2.0};
  const auto cubic = least_squares_polynomial(x4, y4, 3, 1);
  ASSERT_TRUE(cubic.has_value());
  ASSERT_EQ(cubic->size(), 4u);
  for (std::size_t i = 0; i < x4.size(); ++i) {
    EXPECT_NEAR(eval_polynomial(*cubic, x4[i]), y4[i], 1e-9) << i;
  }

  // Four samples, but one pair has a missing value and the longer series' tail has no partner.
  const std::vector<double> xm{0.0, 1.0, kPolyFitNaN, 3.5, 9.0};
  const std::vector<double> ym{1.0, -1.0, 4.0, 2.0};
  EXPECT_FALSE(least_squares_polynomial(xm, ym, 3, 1).has_value());
  EXPECT_FALSE(least_squares_polynomial({}, {}, 0, 1).has_value());
}

// Powers beyond the double range cannot give a meaningful fit.
TEST(LeastSquaresPolynomial, PowersBeyondTheDoubleRangeGiveNoFit) {
  const std::vector<double> x{1e200, 2e200, 3e200, 4e200};
  const std::vector<double> y{1.0, 2.0, 3.0, 4.0};
  EXPECT_FALSE(least_squares_polynomial(x, y, 2, 1).has_value());
  EXPECT_TRUE(least_squares_polynomial(x, y, 1, 1).has_value());
}

TEST(EvalPolynomial, HornerFromTheHighestCoefficient) {
  struct Case {
    std::vector<double> c;
    double x;
    double want;
  };
  const Case cases[] = {
      {{}, 3.0, 0.0},
      {{4.0}, 100.0, 4.0},
      {{1.0, 0.0, -0.5}, 2.0, -1.0},
      {{-4.0, 2.0, -1.0, 0.5}, -2.0, -4.0 - 4.0 - 4.0 - 4.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(eval_polynomial(c.c, c.x), c.want);
}

}  // namespace
}  // namespace vexo
