// The density grids of X/Y windows: what they count and when they are counted again.

#include "plot_model/xy/xy_grid_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "plot_view/plot_testing.h"

namespace vexo {
namespace {

using testing::ramp;
using testing::session_of;

// X of 1000 samples over [0, 999], Y of 400 and of 300 samples.
Dataset xy_grid_cache_session() {
  std::vector<double> y(400);
  // The remainder runs through 0 to 36 ten times and then 0 to 29, so the first Y channel spans
  // exactly [0, 36], the Y axis that the counting test expects.
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = static_cast<double>(i % 37);
  return session_of(1000, 0.01, {{"x", ramp(1000)}, {"y", y}, {"z", ramp(300)}, {"w", ramp(1000)}});
}

// X is channel 0 and the Y curves are channels 1 and 2. Channel 3 stays off the window, so a case
// below can switch X to it and change the channel without changing the number of samples.
PlotWindow xy_grid_cache_window(const Dataset& ds, XyMode mode) {
  PlotWindow w;
  w.kind = PlotKind::Xy;
  w.settings.xy.xy_mode = mode;
  w.xy_x_curves.push_back(new_plot_curve(0, {}, ds));
  w.curves.push_back(new_plot_curve(1, {}, ds));
  w.curves.push_back(new_plot_curve(2, {}, ds));
  return w;
}

TEST(XyGridSize, ByMode) {
  EXPECT_EQ(xy_grid_size(XyMode::Smooth).columns, 48u);
  EXPECT_EQ(xy_grid_size(XyMode::Smooth).rows, 36u);
  EXPECT_EQ(xy_grid_size(XyMode::Percent).columns, 12u);
  EXPECT_EQ(xy_grid_size(XyMode::Percent).rows, 9u);
  EXPECT_EQ(xy_grid_size(XyMode::Graph).columns, 0u);
}

// The X curve against the first Y curve, hidden or not and whatever the single curve, paired
// by index up to the shorter series, over the curves' value ranges.
TEST(XyDensityGrid, CountsTheXCurveAgainstTheFirstYCurve) {
  const Dataset ds = xy_grid_cache_session();
  PlotWindow w = xy_grid_cache_window(ds, XyMode::Smooth);
  w.curves[0].hidden = true;
  w.single_curve = 1;
  const XyGrid& grid = xy_density_grid(w, ds);
  // X has 1000 samples and the first Y curve 400, so pairing by index stops at 400. The X axis
  // still ends at 999, because the axes come from each curve's full value range and not from the
  // paired samples.
  EXPECT_EQ(grid.total, 400u);
  EXPECT_EQ(grid.x, (GridAxis{0.0, 999.0, 48}));
  EXPECT_EQ(grid.y, (GridAxis{0.0, 36.0, 36}));
  XyGrid direct;
  // Counting the same two channels directly over the axes the cache chose separates the two
  // concerns: the axes are checked above, the cell contents here.
  count_xy_grid(ds.channels[0].values, ds.channels[1].values, grid.x, grid.y, direct);
  EXPECT_EQ(grid.counts, direct.counts);
  EXPECT_EQ(grid.max_count, direct.max_count);
}

// Counted once for unchanged inputs; counted again when any input changes.
TEST(XyDensityGrid, RecountsOnlyWhenAnInputChanges) {
  const Dataset ds = xy_grid_cache_session();
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; what they need comes
    // in as the window and the dataset.
    void (*change)(PlotWindow&, const Dataset&);
    bool recounts;
  };
  const Case cases[] = {
      {"nothing", [](PlotWindow&, const Dataset&) {}, false},
      {"the single curve and hidden flags",
       [](PlotWindow& w, const Dataset&) {
         w.single_curve = 1;
         w.curves[0].hidden = true;
       },
       false},
      {"the Y data version", [](PlotWindow& w, const Dataset&) { ++w.curves[0].data_version; },
       true},
      {"the X data version", [](PlotWindow& w, const Dataset&) { ++w.xy_x_curves[0].data_version; },
       true},
      {"another X channel",
       [](PlotWindow& w, const Dataset& d) { w.xy_x_curves[0] = new_plot_curve(3, {}, d); }, true},
      {"the first Y curve",
       [](PlotWindow& w, const Dataset&) { std::swap(w.curves[0], w.curves[1]); }, true},
      {"the Y range", [](PlotWindow& w, const Dataset&) { w.curves[0].full_max = 72.0; }, true},
      {"the mode", [](PlotWindow& w, const Dataset&) { w.settings.xy.xy_mode = XyMode::Percent; },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh window, so neither the cached grid nor the change of one case reaches
    // the next.
    PlotWindow w = xy_grid_cache_window(ds, XyMode::Smooth);
    xy_density_grid(w, ds);
    // No real count can give this total, since the longest channel has 1000 samples. If it
    // survives the second call, the cached grid was returned untouched.
    w.view_caches.xy_grid.grid.total = 123456;  // a recount replaces it
    c.change(w, ds);
    const XyGrid& grid = xy_density_grid(w, ds);
    EXPECT_EQ(grid.total != 123456, c.recounts);
    if (c.recounts) {
      EXPECT_EQ(grid.counts.size(), static_cast<std::size_t>(grid.x.cells) * grid.y.cells);
    }
  }
}

TEST(XyDensityGrid, WithoutCurvesAnEmptyGridOfTheModesSize) {
  const Dataset ds = xy_grid_cache_session();
  PlotWindow w;
  w.settings.xy.xy_mode = XyMode::Percent;
  const XyGrid& grid = xy_density_grid(w, ds);
  // Percent mode has 12 columns and 9 rows, so 108 cells, all zero. The key stays unset, so the
  // empty grid is not recorded as the count of any inputs.
  EXPECT_EQ(grid.counts, std::vector<std::uint32_t>(108, 0));
  EXPECT_EQ(grid.total, 0u);
  EXPECT_FALSE(w.view_caches.xy_grid.key.has_value());
}

}  // namespace
}  // namespace vexo
