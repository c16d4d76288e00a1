// The best fits of X/Y curves: the degrees fitted, when a fit is made again, and the texts of
// the coefficients.

#include "plot_model/xy/xy_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plot_model/common/curve_display.h"
#include "plot_view/plot_testing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

constexpr double kXyFitNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kXyFitInf = std::numeric_limits<double>::infinity();

// X = 0, 0.02, 0.04 … and Y = 2·X + 1; channel 2 is another X channel (X²).
Dataset xy_fit_line_session(std::size_t n) {
  std::vector<double> x = testing::ramp(n, 0.02);
  std::vector<double> y(n);
  std::vector<double> x2(n);
  for (std::size_t i = 0; i < n; ++i) {
    y[i] = 2.0 * x[i] + 1.0;
    x2[i] = x[i] * x[i];
  }
  return testing::session_of(n, 0.01, {{"x", x}, {"y", y}, {"x2", x2}});
}

PlotWindow xy_fit_window(const Dataset& ds, std::optional<unsigned> best_fit) {
  PlotWindow w;
  w.kind = PlotKind::Xy;
  w.xy_x_curves.push_back(new_plot_curve(0, {}, ds));
  w.curves.push_back(new_plot_curve(1, {}, ds));
  w.curves[0].best_fit = best_fit;
  return w;
}

TEST(XyFitWorkingDegree, LineForZeroAndAtMostSix) {
  const unsigned cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {6, 6}, {7, 6}, {9, 6}, {4000000000u, 6}};
  for (const auto& c : cases) EXPECT_EQ(xy_fit_working_degree(c[0]), c[1]) << c[0];
}

TEST(UpdateXyFits, FitsTheRequestedDegree) {
  const Dataset ds = xy_fit_line_session(100);
  struct Case {
    std::optional<unsigned> best_fit;
    std::size_t coefficients;  // 0: none
  };
  const Case cases[] = {{std::nullopt, 0}, {0, 2}, {1, 2}, {3, 4}, {9, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.best_fit.value_or(99));
    PlotWindow w = xy_fit_window(ds, c.best_fit);
    w.curves[0].fit_coeffs = std::vector<double>{5.0};  // left from an earlier request
    update_xy_fits(w, ds);
    const PlotCurve& y = w.curves[0];
    if (c.coefficients == 0) {
      EXPECT_FALSE(y.fit_coeffs.has_value());
      continue;
    }
    ASSERT_TRUE(y.fit_coeffs.has_value());
    ASSERT_EQ(y.fit_coeffs->size(), c.coefficients);
    EXPECT_EQ(y.fit_degree, *c.best_fit);
    EXPECT_NEAR((*y.fit_coeffs)[0], 1.0, 1e-9);
    EXPECT_NEAR((*y.fit_coeffs)[1], 2.0, 1e-9);
    for (std::size_t k = 2; k < c.coefficients; ++k) EXPECT_NEAR((*y.fit_coeffs)[k], 0.0, 1e-9);
  }
}

// Three usable pairs cannot fix a cubic; once a fourth pair is usable the next update fits.
TEST(UpdateXyFits, RetriesAFitThatCouldNotBeMade) {
  Dataset ds =
      testing::session_of(4, 0.1, {{"x", {0.0, 1.0, 2.0, 3.0}}, {"y", {1.0, 2.0, kXyFitNaN, 0.0}}});
  PlotWindow w = xy_fit_window(ds, 3);
  update_xy_fits(w, ds);
  EXPECT_FALSE(w.curves[0].fit_coeffs.has_value());
  ds.channels[1].values[2] = 5.0;
  update_xy_fits(w, ds);
  ASSERT_TRUE(w.curves[0].fit_coeffs.has_value());
  const std::vector<double> ys{1.0, 2.0, 5.0, 0.0};
  for (std::size_t i = 0; i < 4; ++i) {
    double y = 0.0;
    for (std::size_t k = 4; k-- > 0;) y = y * static_cast<double>(i) + (*w.curves[0].fit_coeffs)[k];
    EXPECT_NEAR(y, ys[i], 1e-9) << i;
  }
}

// 50 000 pairs are fitted on every 2nd one: odd samples are wild, and every other even one
// is 2 higher, so only a stride of 2 gives the line y = 2x + 2.
TEST(UpdateXyFits, LongSeriesUseEveryStrideThSample) {
  const std::size_t n = 50000;
  std::vector<double> x = testing::ramp(n, 0.001);
  std::vector<double> y(n);
  for (std::size_t i = 0; i < n; ++i) {
    y[i] = i % 2 == 1 ? 1e6 * static_cast<double>(i % 7) : 2.0 * x[i] + (i % 4 == 0 ? 1.0 : 3.0);
  }
  const Dataset ds = testing::session_of(n, 0.01, {{"x", x}, {"y", y}});
  PlotWindow w = xy_fit_window(ds, 1);
  update_xy_fits(w, ds);
  ASSERT_TRUE(w.curves[0].fit_coeffs.has_value());
  EXPECT_NEAR((*w.curves[0].fit_coeffs)[0], 2.0, 1e-3);
  EXPECT_NEAR((*w.curves[0].fit_coeffs)[1], 2.0, 1e-3);
}

// The coefficients are kept while the degree and the X curve stay; any change of the X curve
// (another channel, or its values recomputed) fits again.
TEST(UpdateXyFits, RefitsWhenTheXCurveChanges) {
  Dataset ds = xy_fit_line_session(50);
  const std::vector<double> kept{42.0, 43.0};
  struct Case {
    const char* what;
    void (*change)(PlotWindow&, Dataset&);
    bool refits;
  };
  const Case cases[] = {
      {"nothing", [](PlotWindow&, Dataset&) {}, false},
      {"the Y curve hidden", [](PlotWindow& w, Dataset&) { w.curves[0].hidden = true; }, false},
      {"another X channel",
       [](PlotWindow& w, Dataset& d) { w.xy_x_curves[0] = new_plot_curve(2, {}, d); }, true},
      {"the X values recomputed",
       [](PlotWindow& w, Dataset& d) {
         d.channels[0].cal = ChannelCal{2.0, 0.0, "m"};
         refresh_curve_cache(w.xy_x_curves[0], d);
       },
       true},
      {"the X data version", [](PlotWindow& w, Dataset&) { ++w.xy_x_curves[0].data_version; },
       true},
      {"the degree", [](PlotWindow& w, Dataset&) { w.curves[0].best_fit = 2; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset d = ds;
    PlotWindow w = xy_fit_window(d, 1);
    update_xy_fits(w, d);
    ASSERT_TRUE(w.curves[0].fit_x.has_value());
    w.curves[0].fit_coeffs = kept;
    c.change(w, d);
    update_xy_fits(w, d);
    ASSERT_TRUE(w.curves[0].fit_coeffs.has_value());
    EXPECT_EQ(*w.curves[0].fit_coeffs != kept, c.refits);
  }
}

// A new session without the Y curve's channel: its refresh drops the values but not the
// coefficients, and the X curve may be unchanged; the fit must still go.
TEST(UpdateXyFits, ACurveWithoutSamplesKeepsNoFit) {
  Dataset ds = xy_fit_line_session(50);
  PlotWindow w = xy_fit_window(ds, 1);
  w.curves[0].channel = 2;
  update_xy_fits(w, ds);
  ASSERT_TRUE(w.curves[0].fit_coeffs.has_value());
  ds.channels.pop_back();  // the X channel's values stay where they are
  refresh_curve_cache(w.curves[0], ds);
  update_xy_fits(w, ds);
  EXPECT_FALSE(w.curves[0].fit_coeffs.has_value());
  EXPECT_FALSE(w.curves[0].fit_x.has_value());
}

TEST(FormatPolynomial, HighestPowerFirstZerosLeftOut) {
  struct Case {
    std::vector<double> c;
    const char* en;
    const char* fr;
  };
  const Case cases[] = {
      {{1.0, 2.0}, "y = +2.000000e0·x +1.000000e0", "y = +2,000000e0·x +1,000000e0"},
      {{1.0, 0.0, -0.5},
       "y = -5.000000e-1·x^2 +1.000000e0",
       "y = \u22125,000000e-1·x^2 +1,000000e0"},
      {{0.0, 0.0, 0.0}, "y = 0", "y = 0"},
      {{}, "y = 0", "y = 0"},
      {{-0.0}, "y = 0", "y = 0"},
      {{1234.5678}, "y = +1.234568e3", "y = +1,234568e3"},
      {{9.9999999e-1}, "y = +1.000000e0", "y = +1,000000e0"},
      {{0.0, 0.0, 0.0, 1e-300, -2.5e100},
       "y = -2.500000e100·x^4 +1.000000e-300·x^3",
       "y = \u22122,500000e100·x^4 +1,000000e-300·x^3"},
      {{kXyFitNaN, kXyFitInf, -kXyFitInf}, "y = -inf·x^2 +inf·x +nan", "y = -inf·x^2 +inf·x +nan"},
  };
  ScopedLang lang(Lang::En);
  for (const Case& c : cases) {
    lang.set(Lang::En);
    EXPECT_EQ(format_polynomial(c.c), c.en);
    lang.set(Lang::Fr);
    EXPECT_EQ(format_polynomial(c.c), c.fr);
  }
}

TEST(BestFitCopyText, OneLinePerFittedCurve) {
  Dataset ds = testing::session_of(3, 0.1, {{"x", {}}, {"speed", {}}, {"rpm", {}}});
  ds.channels[1].cal = ChannelCal{1.0, 0.0, " km/h "};
  std::vector<PlotCurve> curves(3);
  curves[0].channel = 1;
  curves[0].fit_degree = 2;
  curves[0].fit_coeffs = std::vector<double>{1.0, 0.0, -0.5};
  curves[1].channel = 2;  // no fit: no line
  curves[2].channel = 2;
  curves[2].fit_degree = 0;
  curves[2].fit_coeffs = std::vector<double>{3.0, 0.25};
  ScopedLang lang(Lang::En);
  EXPECT_EQ(best_fit_copy_text(curves, ds),
            "speed [km/h]\t2\ty = -5.000000e-1·x^2 +1.000000e0\n"
            "rpm\t0\ty = +2.500000e-1·x +3.000000e0\n");
  curves[0].fit_coeffs.reset();
  curves[2].fit_coeffs.reset();
  EXPECT_EQ(best_fit_copy_text(curves, ds), "");
}

}  // namespace
}  // namespace vexo
