// The points the X/Y Graph mode draws, the hover search over them and the readout texts,
// checked as pure functions: index pairing without resampling, skipped pairs, the band
// mapping, the fit curve, the hover stride and the value texts in both languages.

#include "plot_view/xy/xy_graph_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "plot_view/plot_testing.h"
#include "plot_view/xy/xy_readout.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

namespace plot = fw::plot;

constexpr double kXgpNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kXgpInf = std::numeric_limits<double>::infinity();

TEST(XyGraphPoints, PairsByIndexUpToTheShorterSeriesAndSkipsUnusablePairs) {
  struct Case {
    const char* name;
    std::vector<double> xs;
    std::vector<double> ys;
    std::vector<double> want_x;
    std::vector<double> want_y;  // in value units, mapped below
  };
  const std::vector<Case> cases = {
      {"equal lengths", {1, 2, 3}, {10, 20, 30}, {1, 2, 3}, {10, 20, 30}},
      {"shorter Y", {1, 2, 3, 4, 5}, {10, 20}, {1, 2}, {10, 20}},
      {"shorter X", {1, 2}, {10, 20, 30, 40}, {1, 2}, {10, 20}},
      {"NaN in X", {1, kXgpNaN, 3, 4}, {10, 20, 30, 40}, {1, 3, 4}, {10, 30, 40}},
      {"infinite Y first", {1, 2, 3}, {kXgpInf, 20, 30}, {2, 3}, {20, 30}},
      {"nothing usable", {kXgpNaN, 2}, {10, kXgpNaN}, {}, {}},
      {"empty", {}, {1, 2}, {}, {}},
  };
  const XyValueRange range{0.0, 100.0};
  const XyBand band{0.1, 0.6};
  for (const Case& c : cases) {
    std::vector<double> bx = {99, 99, 99, 99, 99, 99, 99, 99};  // stale contents
    std::vector<double> by = bx;
    const XyPointSpans p = xy_curve_points(c.xs, c.ys, range, band, bx, by);
    ASSERT_EQ(p.x.size(), c.want_x.size()) << c.name;
    ASSERT_EQ(p.y.size(), c.want_y.size()) << c.name;
    for (std::size_t i = 0; i < c.want_x.size(); ++i) {
      EXPECT_EQ(p.x[i], c.want_x[i]) << c.name << " " << i;
      EXPECT_DOUBLE_EQ(p.y[i], 0.1 + 0.5 * c.want_y[i] / 100.0) << c.name << " " << i;
    }
  }
}

TEST(XyGraphPoints, AThousandXSamplesAgainstFourHundredYSamplesGiveFourHundredPoints) {
  const std::vector<double> xs = testing::ramp(1000, 0.5);
  std::vector<double> ys(400);
  for (std::size_t i = 0; i < ys.size(); ++i) ys[i] = std::sin(static_cast<double>(i) * 0.1);
  std::vector<double> bx, by;
  const XyPointSpans p = xy_curve_points(xs, ys, {-1.0, 1.0}, {0.02, 0.98}, bx, by);
  ASSERT_EQ(p.x.size(), 400u);
  ASSERT_EQ(p.y.size(), 400u);
  // Pair i is (X sample i, Y sample i): no resampling onto the X series' length.
  for (std::size_t i : {0u, 1u, 199u, 399u}) {
    EXPECT_EQ(p.x[i], xs[i]);
    EXPECT_DOUBLE_EQ(p.y[i], xy_band_y(ys[i], -1.0, 1.0, {0.02, 0.98}));
  }
}

TEST(XyGraphPoints, ScreenFoldKeepsOnePairPerPixelAndTheLineItsLastPair) {
  // Plot [0, 10] × [0, 1] over a 100 × 100 rectangle: one x unit is 10 pixels.
  const plot::Transform t(ImRect(0, 0, 100, 100), {{0.0, 10.0}, {0.0, 1.0}});
  std::vector<std::uint64_t> cells;
  struct Case {
    const char* name;
    bool markers;
    std::vector<double> xs;
    std::vector<double> want_x;
  };
  const std::vector<Case> cases = {
      // 1.00 … 1.09 share a pixel column and row: the line keeps the first and the last.
      {"line in one pixel", false, {1.0, 1.02, 1.05, 1.09}, {1.0, 1.09}},
      {"line leaving and coming back", false, {1.0, 1.05, 2.0, 1.02}, {1.0, 2.0, 1.02}},
      {"line through distinct pixels", false, {1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}},
      // Markers keep the first pair of every pixel, wherever in the series it comes back.
      {"markers coming back", true, {1.0, 2.0, 1.05, 2.02, 3.0}, {1.0, 2.0, 3.0}},
      // Outside the rectangle nothing is folded: the widget clips those.
      {"markers outside", true, {-5.0, -5.01, 20.0, 20.0}, {-5.0, -5.01, 20.0, 20.0}},
  };
  for (const Case& c : cases) {
    const std::vector<double> ys(c.xs.size(), 0.5);
    const XyScreenFold fold{t, c.markers, &cells};
    std::vector<double> bx, by;
    const XyPointSpans p = xy_curve_points(c.xs, ys, {0.0, 1.0}, {0.0, 1.0}, bx, by, &fold);
    EXPECT_EQ(std::vector<double>(p.x.begin(), p.x.end()), c.want_x) << c.name;
    ASSERT_EQ(p.y.size(), c.want_x.size()) << c.name;
    for (const double y : p.y) EXPECT_NEAR(y, 0.5, 1e-12) << c.name;
  }
}

// Random pairs against a plain fold: a pair is kept when its pixel of the rectangle held none
// before, or when it lies outside; unusable pairs go. The pairs fall on pixel edges, on the
// rectangle's edges, outside it and on non-finite values too.
TEST(XyGraphPoints, MarkerFoldMatchesAPlainFirstPairPerPixel) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_real_distribution<double> spread(-0.2, 1.2);
  const XyValueRange range{-2.0, 3.0};
  const XyBand band{0.25, 0.75};
  std::vector<std::uint64_t> cells;
  for (const ImRect rect : {ImRect(10.0f, 20.0f, 110.0f, 77.0f), ImRect(0.5f, 0.25f, 64.5f, 3.0f),
                            ImRect(300.0f, 40.0f, 1501.0f, 800.0f)}) {
    const plot::Transform t(rect, {{-1.0, 1.0}, {0.0, 1.0}});
    std::vector<double> xs, ys;
    for (int i = 0; i < 20'000; ++i) {
      const int kind = pick(rng);
      // Every fourth pair on a pixel edge, some unusable, the rest anywhere.
      double x = -1.0 + 2.0 * spread(rng), y = range.lo + (range.hi - range.lo) * spread(rng);
      if (kind < 3) x = t.plot_x(std::round(t.screen_x(x)));
      if (kind == 3) y = kXgpNaN;
      if (kind == 4 && i % 7 == 0) x = kXgpInf;
      xs.push_back(x);
      ys.push_back(y);
    }
    const XyScreenFold fold{t, true, &cells};
    std::vector<double> bx, by;
    const XyPointSpans got = xy_curve_points(xs, ys, range, band, bx, by, &fold);

    // The plain fold, with the same affine maps as the one under test.
    const double sx0 = t.screen_x(0.0), sx1 = t.screen_x(1.0) - sx0;
    const double sy0 = t.screen_y(0.0), sy1 = t.screen_y(1.0) - sy0;
    const double scale = (band.hi - band.lo) / (range.hi - range.lo);
    const double cols = std::floor(rect.GetWidth()) + 1.0,
                 rows = std::floor(rect.GetHeight()) + 1.0;
    std::set<std::pair<std::int64_t, std::int64_t>> seen;
    std::vector<double> want_x, want_y;
    std::size_t usable = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
      ++usable;
      const double b = band.lo + scale * (ys[i] - range.lo);
      const double cx = sx0 + sx1 * xs[i] - rect.Min.x, cy = sy0 + sy1 * b - rect.Min.y;
      const bool inside = cx >= 0.0 && cy >= 0.0 && cx < cols && cy < rows;
      if (inside &&
          !seen.insert({static_cast<std::int64_t>(cx), static_cast<std::int64_t>(cy)}).second)
        continue;
      want_x.push_back(xs[i]);
      want_y.push_back(b);
    }
    EXPECT_GT(want_x.size(), 100u);
    EXPECT_LT(want_x.size(), usable);  // some pairs were folded
    EXPECT_EQ(std::vector<double>(got.x.begin(), got.x.end()), want_x);
    EXPECT_EQ(std::vector<double>(got.y.begin(), got.y.end()), want_y);
  }
}

TEST(XyGraphPoints, BandMappingAndCursorPair) {
  // 120 in [20, 220] over the band [0.02, 0.98] sits at half the plot height.
  const std::vector<double> xs = {5.0, 6.0, kXgpNaN};
  const std::vector<double> ys = {120.0, 220.0, 20.0};
  const auto mid = xy_pair_point(xs, ys, 0, {20.0, 220.0}, {0.02, 0.98});
  ASSERT_TRUE(mid);
  EXPECT_DOUBLE_EQ(mid->x, 5.0);
  EXPECT_NEAR(mid->y, 0.5, 1e-12);
  const auto top = xy_pair_point(xs, ys, 1, {20.0, 220.0}, {0.02, 0.98});
  ASSERT_TRUE(top);
  EXPECT_NEAR(top->y, 0.98, 1e-12);
  // A non-finite value or an index beyond either series gives no cursor dot.
  EXPECT_FALSE(xy_pair_point(xs, ys, 2, {20.0, 220.0}, {0.02, 0.98}));
  EXPECT_FALSE(xy_pair_point(xs, ys, 3, {20.0, 220.0}, {0.02, 0.98}));
  EXPECT_FALSE(xy_pair_point(xs, std::vector<double>{1.0}, 1, {0.0, 1.0}, {0.02, 0.98}));
}

TEST(XyGraphPoints, FitCurveSpansTheViewInTwoHundredStepsMappedIntoTheBand) {
  // y = 1 + 2x over [−1, 3], values [−1, 7] mapped onto the band [0.2, 0.6].
  const std::vector<double> coeffs = {1.0, 2.0};
  std::array<plot::Point, kXyFitPoints> pts;
  xy_fit_points(coeffs, -1.0, 3.0, {-1.0, 7.0}, {0.2, 0.6}, pts);
  EXPECT_DOUBLE_EQ(pts.front().x, -1.0);
  EXPECT_DOUBLE_EQ(pts.back().x, 3.0);
  EXPECT_DOUBLE_EQ(pts[100].x, 1.0);
  EXPECT_NEAR(pts.front().y, 0.2, 1e-12);
  EXPECT_NEAR(pts.back().y, 0.6, 1e-12);
  EXPECT_NEAR(pts[100].y, 0.2 + 0.4 * (3.0 + 1.0) / 8.0, 1e-12);
}

TEST(XyGraphPoints, HoverStrideKeepsTheSearchBelowOneHundredTwentyThousandSamples) {
  struct Case {
    std::size_t pairs;
    std::size_t stride;
  };
  for (const Case c : {Case{0, 1}, Case{59999, 1}, Case{60000, 1}, Case{119999, 1}, Case{120000, 2},
                       Case{1000000, 16}, Case{10000000, 166}}) {
    EXPECT_EQ(xy_hover_stride(c.pairs), c.stride) << c.pairs;
    EXPECT_LT(c.pairs / c.stride, 120000u) << c.pairs;
  }
}

TEST(XyGraphPoints, NearestSampleOnScreenWithTheEarliestWinningATie) {
  // Plot [0, 10] × [0, 1] over a 100 × 100 rectangle at (0, 0): 10 pixels per x unit.
  const plot::Transform t(ImRect(0, 0, 100, 100), {{0.0, 10.0}, {0.0, 1.0}});
  const std::vector<double> xs = {1.0, 3.0, 5.0, kXgpNaN, 7.0};
  const std::vector<double> ys = {0.5, 0.5, 0.5, 0.5, 0.5};
  const XyHoverCurve curve{xs, ys, {0.0, 1.0}, {0.0, 1.0}};
  const auto near = xy_nearest_sample(curve, t, {52.0f, 50.0f});
  ASSERT_TRUE(near);
  EXPECT_EQ(near->index, 2u);
  EXPECT_NEAR(near->distance, 2.0, 1e-9);
  EXPECT_NEAR(near->screen.x, 50.0f, 1e-4);
  // Halfway between samples 0 and 1: the earlier one.
  const auto tie = xy_nearest_sample(curve, t, {20.0f, 50.0f});
  ASSERT_TRUE(tie);
  EXPECT_EQ(tie->index, 0u);
  // Non-finite pairs are never found, nor is anything in an empty curve.
  const auto skip = xy_nearest_sample(curve, t, {61.0f, 50.0f});
  ASSERT_TRUE(skip);
  EXPECT_EQ(skip->index, 4u);
  EXPECT_FALSE(xy_nearest_sample({{}, {}, {0.0, 1.0}, {0.0, 1.0}}, t, {0.0f, 0.0f}));
}

TEST(XyGraphPoints, HoverSearchVisitsOnlyEveryStrideSample) {
  // 120 000 pairs: stride 2, so an odd sample right under the pointer is not found but its
  // even neighbour is.
  const std::size_t n = 120000;
  const std::vector<double> xs = testing::ramp(n);
  const std::vector<double> ys(n, 0.5);
  const plot::Transform t(ImRect(0, 0, 1000, 100), {{0.0, 1000.0}, {0.0, 1.0}});
  const auto near = xy_nearest_sample({xs, ys, {0.0, 1.0}, {0.0, 1.0}}, t, {501.0f, 50.0f});
  ASSERT_TRUE(near);
  EXPECT_EQ(near->index, 500u);
}

// Random curves against the plain search (every visited pair mapped and measured): the same
// sample and distance, with pairs on the pointer's column, repeated pairs (equal distances,
// the earliest wins), non-finite values and pairs far off the plot among them.
TEST(XyGraphPoints, HoverSearchMatchesAPlainNearestOverRandomCurves) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> spread(-0.5, 1.5);
  std::uniform_int_distribution<int> pick(0, 19);
  const plot::Transform t(ImRect(12, 30, 812, 530), {{-1.0, 4.0}, {-0.02, 1.02}});
  const XyValueRange range{-3.0, 7.0};
  const XyBand band{0.1, 0.9};
  for (int round = 0; round < 40; ++round) {
    const std::size_t n = round % 2 == 0 ? 3'000 : 130'000;
    std::vector<double> xs(n), ys(n);
    for (std::size_t i = 0; i < n; ++i) {
      const int kind = pick(rng);
      xs[i] = -1.0 + 5.0 * spread(rng);
      ys[i] = range.lo + (range.hi - range.lo) * spread(rng);
      if (kind == 0) xs[i] = kXgpNaN;
      if (kind == 1) ys[i] = kXgpInf;
      if (kind == 2) xs[i] = 1.5;  // the pointer's column
      if (kind == 3 && i >= 4) {
        xs[i] = xs[i - 4];
        ys[i] = ys[i - 4];
      }
      if (kind == 4) xs[i] = 1e300;
    }
    const ImVec2 pointer{static_cast<float>(t.screen_x(1.5)),
                         static_cast<float>(t.screen_y(xy_band_y(2.25, range.lo, range.hi, band)))};
    const auto got = xy_nearest_sample({xs, ys, range, band}, t, pointer);

    std::optional<std::size_t> want;
    double want_d2 = 0.0;
    for (std::size_t i = 0; i < n; i += xy_hover_stride(n)) {
      if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
      const double sx = t.screen_x(xs[i]);
      const double sy = t.screen_y(xy_band_y(ys[i], range.lo, range.hi, band));
      const double d2 = (sx - pointer.x) * (sx - pointer.x) + (sy - pointer.y) * (sy - pointer.y);
      if (!std::isfinite(d2) || (want && d2 >= want_d2)) continue;
      want = i;
      want_d2 = d2;
    }
    ASSERT_TRUE(want);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->index, *want) << round;
    EXPECT_EQ(got->distance, std::sqrt(want_d2)) << round;
  }
}

// A session with an X channel "rpm" and a Y channel "speed" in km/h, 12.5 at sample 2.
Dataset xgp_session() {
  Dataset ds = testing::session_of(4, 0.1,
                                   {{"rpm", {1000.0, 2000.5, 3000.25, 4000.0}},
                                    {"speed", {10.0, 11.0, 12.5, -3.0}},
                                    {"gear", {1.0, 2.0, 3.0, 4.0}}});
  ds.channels[1].cal = ChannelCal{1.0, 0.0, " km/h "};
  return ds;
}

PlotWindow xgp_window(const Dataset& ds) {
  PlotWindow w = new_plot_window(7, "xy", {}, YLayoutSharedAuto{});
  w.kind = PlotKind::Xy;
  w.xy_x_curves.push_back(new_plot_curve(0, {1, 2, 3, 255}, ds));
  w.curves.push_back(new_plot_curve(1, {4, 5, 6, 255}, ds));
  w.curves.push_back(new_plot_curve(2, {7, 8, 9, 255}, ds));
  return w;
}

std::vector<std::string> xgp_texts(const PlotWindow& w, const Dataset& ds,
                                   std::optional<std::size_t> index) {
  std::vector<XyReadoutLine> lines;
  xy_readout_lines(w, ds, index, lines);
  std::vector<std::string> texts;
  for (const XyReadoutLine& l : lines) texts.push_back(l.text);
  return texts;
}

TEST(XyReadoutTexts, ValuesAtTheCursorSampleWithTheFitDegreeInBothLanguages) {
  const Dataset ds = xgp_session();
  PlotWindow w = xgp_window(ds);
  w.curves[0].best_fit = 3;
  w.curves[0].fit_degree = 3;
  w.curves[0].fit_coeffs = std::vector<double>{0.0, 1.0, 0.0, 0.5};
  ScopedLang lang(Lang::En);
  EXPECT_EQ(xgp_texts(w, ds, 2),
            (std::vector<std::string>{"rpm = 3000.250", "speed [km/h] = 12.500  (BF°3)",
                                      "gear = 3.000"}));
  lang.set(Lang::Fr);
  EXPECT_EQ(xgp_texts(w, ds, 2),
            (std::vector<std::string>{"rpm = 3000,250", "speed [km/h] = 12,500  (BF°3)",
                                      "gear = 3,000"}));
  EXPECT_EQ(xgp_texts(w, ds, 3)[1], "speed [km/h] = \u22123,000  (BF°3)");
  // Without a cursor sample, or beyond a series, every value reads NaN.
  lang.set(Lang::En);
  EXPECT_EQ(xgp_texts(w, ds, std::nullopt),
            (std::vector<std::string>{"rpm = NaN", "speed [km/h] = NaN  (BF°3)", "gear = NaN"}));
  EXPECT_EQ(xgp_texts(w, ds, 4)[0], "rpm = NaN");
}

TEST(XyReadoutTexts, SelectionHiddenAndSingleCurveMarkTheLines) {
  const Dataset ds = xgp_session();
  PlotWindow w = xgp_window(ds);
  ScopedLang lang(Lang::En);
  struct Case {
    const char* name;
    std::optional<std::size_t> selected;
    std::optional<std::size_t> single;
    bool hide_first;
    // per Y line: struck, selected
    std::array<std::pair<bool, bool>, 2> want;
  };
  const Case cases[] = {
      {"plain", std::nullopt, std::nullopt, false, {{{false, false}, {false, false}}}},
      {"second selected", 1, std::nullopt, false, {{{false, false}, {false, true}}}},
      {"first hidden", std::nullopt, std::nullopt, true, {{{true, false}, {false, false}}}},
      {"single second", std::nullopt, 1, false, {{{true, false}, {false, false}}}},
      {"hidden and selected", 0, std::nullopt, true, {{{true, true}, {false, false}}}},
  };
  for (const Case& c : cases) {
    w.selected_curve = c.selected;
    w.single_curve = c.single;
    w.curves[0].hidden = c.hide_first;
    std::vector<XyReadoutLine> lines;
    xy_readout_lines(w, ds, 0, lines);
    ASSERT_EQ(lines.size(), 3u) << c.name;
    EXPECT_FALSE(lines[0].struck || lines[0].selected) << c.name;
    EXPECT_EQ(lines[0].color, (CurveColor{1, 2, 3, 255})) << c.name;
    for (std::size_t j = 0; j < 2; ++j) {
      EXPECT_EQ(lines[j + 1].struck, c.want[j].first) << c.name << " " << j;
      EXPECT_EQ(lines[j + 1].selected, c.want[j].second) << c.name << " " << j;
      const bool arrow = lines[j + 1].text.rfind("▶ ", 0) == 0;
      EXPECT_EQ(arrow, c.want[j].second) << c.name << " " << j;
    }
  }
}

}  // namespace
}  // namespace vexo
