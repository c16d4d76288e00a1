// The X/Y model: which curves pair, the series and time base they use, the bands, the cursor
// sample, the value axes' ticks, and the view commands with their bounded histories.

#include "plot_model/xy/xy_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "plot_model/common/view_history.h"
#include "plot_view/plot_testing.h"

namespace vexo {
namespace {

using testing::ramp;
using testing::session_of;
constexpr double kXyModelNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kXyModelInf = std::numeric_limits<double>::infinity();

// Sets the channel and leaves the rest at its defaults, so no dataset is needed. The tests use the
// channel number to recognise a curve after it has been moved.
PlotCurve xy_model_curve(std::size_t channel) {
  PlotCurve c;
  c.channel = channel;
  return c;
}

// The X curve is on channel 0 and Y curve i on channel i + 1, so an index into the Y curves is one
// less than its channel.
PlotWindow xy_model_window(std::size_t y_curves, YLayout layout = YLayoutSharedAuto{}) {
  PlotWindow w;
  w.kind = PlotKind::Xy;
  w.y_layout = layout;
  w.xy_x_curves.push_back(xy_model_curve(0));
  for (std::size_t i = 0; i < y_curves; ++i) w.curves.push_back(xy_model_curve(i + 1));
  return w;
}

TEST(XyPrepareCurves, TheFirstCurveBecomesXOnceThereAreTwo) {
  PlotWindow w;
  w.curves.push_back(xy_model_curve(4));
  // The result is true in the cases that end with an X curve and at least one Y curve, and false
  // for a lone curve or an X curve without Y.
  EXPECT_FALSE(xy_prepare_curves(w));
  EXPECT_EQ(w.curves.size(), 1u);
  EXPECT_TRUE(w.xy_x_curves.empty());

  w.curves.push_back(xy_model_curve(7));
  // A value other than zero shows that the remaining Y curve is put back on X axis 0 when the
  // first curve is moved out.
  w.curves.back().x_axis = 3;
  EXPECT_TRUE(xy_prepare_curves(w));
  ASSERT_EQ(w.xy_x_curves.size(), 1u);
  EXPECT_EQ(w.xy_x_curves[0].channel, 4u);
  ASSERT_EQ(w.curves.size(), 1u);
  EXPECT_EQ(w.curves[0].channel, 7u);
  EXPECT_EQ(w.curves[0].x_axis, 0u);
}

TEST(XyPrepareCurves, KeepsOneXCurveAndOnlyAValidSingleCurve) {
  PlotWindow empty_y = xy_model_window(0);
  EXPECT_FALSE(xy_prepare_curves(empty_y));

  PlotWindow w = xy_model_window(2);
  // Of the three X curves the first, on channel 0, must survive; the later two are dropped.
  w.xy_x_curves.push_back(xy_model_curve(9));
  w.xy_x_curves.push_back(xy_model_curve(8));
  w.curves[1].x_axis = 2;
  w.single_curve = 1;
  EXPECT_TRUE(xy_prepare_curves(w));
  ASSERT_EQ(w.xy_x_curves.size(), 1u);
  EXPECT_EQ(w.xy_x_curves[0].channel, 0u);
  EXPECT_EQ(w.curves[1].x_axis, 0u);
  EXPECT_EQ(w.single_curve, 1u);

  // Two Y curves make 0 and 1 the valid indices, so 2 is just past the end and gets cleared, while
  // 1 was kept above.
  w.single_curve = 2;
  EXPECT_TRUE(xy_prepare_curves(w));
  EXPECT_FALSE(w.single_curve.has_value());
}

TEST(XySamples, DisplayedValuesElseRawAndNothingOutsideTheSession) {
  Dataset ds = session_of(5, 0.1, {{"a", ramp(5)}, {"b", ramp(3, 2.0)}});
  ds.channels[1].time = Samples{10.0, 11.0, 12.0};
  PlotCurve c = xy_model_curve(0);
  // Comparing data pointers rather than values proves that the result is a view of the stored
  // samples. It must therefore not outlive the dataset or the displayed values it points into.
  EXPECT_EQ(xy_samples(c, ds).data(), ds.channels[0].values.data());
  auto shown = std::make_shared<DisplayedValues>();
  shown->values = {9.0, 8.0};
  c.display_values = shown;
  EXPECT_EQ(xy_samples(c, ds).data(), shown->values.data());
  EXPECT_EQ(xy_time_base(c, ds).data(), ds.time.data());

  c.channel = 1;
  EXPECT_EQ(xy_time_base(c, ds).data(), ds.channels[1].time->data());
  // The session has two channels, so index 2 is the first one outside it; both lookups answer with
  // an empty span instead of reading past the end.
  c.channel = 2;
  EXPECT_TRUE(xy_samples(c, ds).empty());
  EXPECT_TRUE(xy_time_base(c, ds).empty());
}

TEST(XyCursorIndex, NearestSampleTheEarlierOnATie) {
  const std::vector<double> t{0.0, 1.0, 2.0, 4.0};
  struct Case {
    double cursor;
    std::size_t want;
  };
  // The times are unevenly spaced, so there are two kinds of tie: 0.5 lies halfway between samples
  // 0 and 1, and 3.0 halfway between samples 2 and 3. Both go to the earlier one. Cursors beyond
  // either end, infinity included, stop at the first or last sample.
  const Case cases[] = {
      {-5.0, 0}, {0.0, 0}, {0.5, 0}, {0.51, 1}, {1.0, 1},         {2.9, 2},
      {3.0, 2},  {3.1, 3}, {4.0, 3}, {99.0, 3}, {kXyModelInf, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(xy_cursor_index(t, c.cursor), c.want) << c.cursor;
  EXPECT_FALSE(xy_cursor_index({}, 1.0).has_value());
}

TEST(XyBands, FromTheLayoutAndTheSingleCurve) {
  PlotWindow lanes = xy_model_window(3, YLayoutLanes{});
  lanes.curves[0].hidden = true;  // a hidden curve keeps its lane
  std::vector<XyBand> bands;
  xy_bands(lanes, bands);
  ASSERT_EQ(bands.size(), 3u);
  // Bands are fractions of the plot height counted from the bottom, with curve 0 on top. Each of
  // the three lanes is a third high; its band starts 0.02 above the lane's foot and is 0.9 / 3 =
  // 0.3 high. Lane 1 thus starts at 1/3 + 0.02 = 1.06/3, and lane 0 ends at 2/3 + 0.32 = 0.9867.
  EXPECT_NEAR(bands[0].lo, 0.6867, 1e-4);
  EXPECT_NEAR(bands[0].hi, 0.9867, 1e-4);
  EXPECT_NEAR(bands[1].lo, 1.06 / 3, 1e-12);
  EXPECT_NEAR(bands[2].lo, 0.02, 1e-12);
  EXPECT_NEAR(bands[2].hi, 0.32, 1e-12);

  // The single curve takes the full band from 0.02 to 0.98, while the entries of the other curves
  // stay as they were, so the list keeps one entry per curve.
  lanes.single_curve = 1;
  xy_bands(lanes, bands);
  EXPECT_EQ(bands[1], (XyBand{0.02, 0.98}));
  EXPECT_NEAR(bands[0].lo, 0.6867, 1e-4);

  struct Case {
    const char* what;
    YLayout layout;
    float top;
    float bottom;
    XyBand want;
  };
  // Manual positions count down from the top, so the band is 1 - bottom to 1 - top. With top 0.5
  // and bottom 0.4 that would be 0.6 to 0.5; the upper edge holds and the lower one moves to 0.48,
  // keeping a height of at least 0.02. Positions outside the plot are clamped to it with the same
  // minimum height, and NaN falls back to the whole plot.
  const Case cases[] = {
      {"shared", YLayoutSharedAuto{}, 0.5f, 0.4f, {0.02, 0.98}},
      {"visible", YLayoutSharedAutoVisible{}, 0.5f, 0.4f, {0.02, 0.98}},
      {"fixed", YLayoutSharedFixed{-1.0, 1.0}, 0.5f, 0.4f, {0.02, 0.98}},
      {"overlay", YLayoutOverlay{}, 0.5f, 0.4f, {0.02, 0.98}},
      {"manual, bottom above top", YLayoutManual{}, 0.5f, 0.4f, {0.48, 0.5}},
      {"manual", YLayoutManual{}, 0.25f, 0.75f, {0.25, 0.75}},
      {"manual, beyond the plot", YLayoutManual{}, 1.5f, 2.0f, {0.0, 0.02}},
      {"manual, above the plot", YLayoutManual{}, -1.0f, -1.0f, {0.98, 1.0}},
      {"manual, NaN",
       YLayoutManual{},
       std::numeric_limits<float>::quiet_NaN(),
       std::numeric_limits<float>::quiet_NaN(),
       {0.0, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlotWindow w = xy_model_window(1, c.layout);
    w.curves[0].man_top = c.top;
    w.curves[0].man_bottom = c.bottom;
    xy_bands(w, bands);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_NEAR(bands[0].lo, c.want.lo, 1e-7);
    EXPECT_NEAR(bands[0].hi, c.want.hi, 1e-7);
  }
}

TEST(XyBandY, MapsTheValueRangeIntoTheBand) {
  // 120 lies halfway through 20 to 220, so it maps to 0.02 + 0.5 * 0.96 = 0.5. The next two lines
  // check that the ends of the range land on the ends of the band.
  EXPECT_DOUBLE_EQ(xy_band_y(120.0, 20.0, 220.0, {0.02, 0.98}), 0.5);
  EXPECT_DOUBLE_EQ(xy_band_y(20.0, 20.0, 220.0, {0.6, 0.9}), 0.6);
  EXPECT_DOUBLE_EQ(xy_band_y(220.0, 20.0, 220.0, {0.6, 0.9}), 0.9);
  // An empty range divides by the machine epsilon rather than by zero.
  EXPECT_DOUBLE_EQ(xy_band_y(5.0, 5.0, 5.0, {0.02, 0.98}), 0.02);
  EXPECT_TRUE(std::isfinite(xy_band_y(5.0 + 1e-300, 5.0, 5.0, {0.02, 0.98})));
}

TEST(XyShownCurves, NotHiddenAndTheSingleCurve) {
  PlotWindow w = xy_model_window(4);
  w.curves[2].hidden = true;
  std::vector<std::size_t> shown;
  xy_shown_curves(w, shown);
  EXPECT_EQ(shown, (std::vector<std::size_t>{0, 1, 3}));
  // The result lists indices into the window's curves, not channels, and each call replaces the
  // previous contents of the vector.
  w.single_curve = 3;
  xy_shown_curves(w, shown);
  EXPECT_EQ(shown, (std::vector<std::size_t>{3}));
  w.single_curve = 2;  // the single curve is hidden: nothing shows
  xy_shown_curves(w, shown);
  EXPECT_TRUE(shown.empty());
}

TEST(XyAxisTicks, NiceStepsDecimalsAndTicks) {
  struct StepCase {
    double r;
    double step;
    int decimals;
  };
  // The leading digits round to 1, 2, 5 or 10, changing over at 1.5, 3.5 and 7.5. So 0.04 has 4 in
  // front and becomes 0.05, and 2500 becomes 2000. Decimals are as many as the step needs, up to
  // 6: the step 2e-9 would need 9.
  const StepCase steps[] = {
      {1.0, 1.0, 0},   {1.49, 1.0, 0},      {1.5, 2.0, 0},   {3.4, 2.0, 0},
      {3.5, 5.0, 0},   {7.49, 5.0, 0},      {7.5, 10.0, 0},  {0.3, 0.2, 1},
      {0.04, 0.05, 2}, {2500.0, 2000.0, 0}, {3e-9, 2e-9, 6},
  };
  for (const StepCase& c : steps) {
    EXPECT_NEAR(xy_nice_step(c.r), c.step, c.step * 1e-12) << c.r;
    EXPECT_EQ(xy_tick_decimals(xy_nice_step(c.r)), c.decimals) << c.r;
  }
  // A step has no meaning for zero, negative or non-finite input, so the answer is NaN, and the
  // decimals for a NaN step are 0.
  for (const double bad : {0.0, -1.0, kXyModelInf, kXyModelNaN}) {
    EXPECT_TRUE(std::isnan(xy_nice_step(bad))) << bad;
  }
  EXPECT_EQ(xy_tick_decimals(kXyModelNaN), 0);

  std::vector<double> ticks;
  xy_axis_ticks(0.0, 10.0, 200.0, ticks);  // 5 ticks wanted: step 2
  EXPECT_EQ(ticks, (std::vector<double>{0.0, 2.0, 4.0, 6.0, 8.0, 10.0}));
  // The raw step is 1.04 / 2 = 0.52, which rounds to 0.5. Ticks sit on multiples of the step, not
  // on the range's start, so -0.5 falls outside and 0 and 0.5 remain.
  xy_axis_ticks(-0.33, 0.71, 10.0, ticks);  // at least 2 ticks wanted: step 0.5
  EXPECT_EQ(ticks, (std::vector<double>{0.0, 0.5}));
  // The raw step is 4 / 12 = 0.333, rounded to 0.2, and 3 to 7 in steps of 0.2 gives 21 ticks. The
  // limit of 12 applies to the number wanted, not to the number produced.
  xy_axis_ticks(3.0, 7.0, 1e6, ticks);  // at most 12 wanted: step 0.2
  EXPECT_EQ(ticks.size(), 21u);
  EXPECT_NEAR(ticks.front(), 3.0, 1e-12);
  EXPECT_NEAR(ticks.back(), 7.0, 1e-12);
  // A range narrower than the step's resolution gives the same tick over and over: capped.
  xy_axis_ticks(1e6, 1e6, 400.0, ticks);
  EXPECT_LE(ticks.size(), 64u);
  // An infinite end of the range gives no ticks, whereas a NaN axis length still gives some.
  xy_axis_ticks(-kXyModelInf, 1.0, 400.0, ticks);
  EXPECT_TRUE(ticks.empty());
  xy_axis_ticks(0.0, 1.0, kXyModelNaN, ticks);
  EXPECT_FALSE(ticks.empty());
}

TEST(ApplyXyKey, CurveChoices) {
  PlotWindow w = xy_model_window(3);
  const PlotBounds b{0.0, 1.0, 0.0, 1.0};
  const XRange xr{0.0, 1.0};
  std::vector<std::optional<std::size_t>> singles;
  for (int i = 0; i < 4; ++i) {
    apply_xy_key(w, XyKey::NextSingle, b, xr);
    singles.push_back(w.single_curve);
  }
  // Stepping the single curve passes through "none" after either end, so three curves make a cycle
  // of four. Going backwards from "none" starts at the last curve.
  EXPECT_EQ(singles, (std::vector<std::optional<std::size_t>>{0, 1, 2, std::nullopt}));
  singles.clear();
  for (int i = 0; i < 4; ++i) {
    apply_xy_key(w, XyKey::PreviousSingle, b, xr);
    singles.push_back(w.single_curve);
  }
  EXPECT_EQ(singles, (std::vector<std::optional<std::size_t>>{2, 1, 0, std::nullopt}));

  std::vector<std::optional<std::size_t>> selected;
  for (int i = 0; i < 4; ++i) {
    apply_xy_key(w, XyKey::NextSelected, b, xr);
    selected.push_back(w.selected_curve);
  }
  // The selection has no "none" stop: after the last curve it returns to 0. That leaves curve 0
  // selected for the hide toggles that follow.
  EXPECT_EQ(selected, (std::vector<std::optional<std::size_t>>{0, 1, 2, 0}));
  apply_xy_key(w, XyKey::ToggleHidden, b, xr);
  EXPECT_TRUE(w.curves[0].hidden);
  apply_xy_key(w, XyKey::ToggleHidden, b, xr);
  EXPECT_FALSE(w.curves[0].hidden);
  w.selected_curve = 7;  // beyond the curves: H does nothing
  apply_xy_key(w, XyKey::ToggleHidden, b, xr);
  for (const PlotCurve& c : w.curves) EXPECT_FALSE(c.hidden);

  w.selected_curve = 1;
  w.single_curve = 2;
  apply_xy_key(w, XyKey::Clear, b, xr);
  EXPECT_FALSE(w.selected_curve.has_value());
  EXPECT_FALSE(w.single_curve.has_value());
  // Choosing, hiding and clearing curves are not view steps, so none of the keys above may have
  // touched the history or asked for new bounds.
  EXPECT_TRUE(w.view_undo.empty());
  EXPECT_FALSE(w.pending_view.has_value());
}

TEST(ApplyXyKey, ZoomsAndTheirHistory) {
  PlotWindow w = xy_model_window(1);
  const XRange xr{-4.0, 6.0};
  const PlotBounds start{0.0, 10.0, 0.0, 1.0};

  apply_xy_key(w, XyKey::Undo, start, xr);  // nothing to undo: nothing changes
  apply_xy_key(w, XyKey::Redo, start, xr);
  EXPECT_FALSE(w.pending_view.has_value());
  EXPECT_TRUE(w.view_undo.empty());
  EXPECT_TRUE(w.view_redo.empty());

  struct Step {
    XyKey key;
    PlotBounds pending;
  };
  // Zooming in keeps 0.6 of each range about its centre: x is 5 ± 3 and y is 0.5 ± 0.3. Zooming
  // out divides by 0.6 instead, so the width of 10 becomes 16.67 and x runs from -10/3 to 40/3.
  // Home ignores the current bounds and takes the given X range, with Y from -0.02 to 1.02.
  const Step steps[] = {
      {XyKey::ZoomIn, {2.0, 8.0, 0.2, 0.8}},
      {XyKey::ZoomOut, {-10.0 / 3.0, 40.0 / 3.0, -1.0 / 3.0, 4.0 / 3.0}},
      {XyKey::Home, {-4.0, 6.0, -0.02, 1.02}},
  };
  for (const Step& s : steps) {
    // A redo entry is planted before each step, so finding the list empty afterwards shows that
    // this very step cleared it.
    w.view_redo.push_back(start);
    apply_xy_key(w, s.key, start, xr);
    ASSERT_TRUE(w.pending_view.has_value());
    EXPECT_NEAR(w.pending_view->x_lo, s.pending.x_lo, 1e-12);
    EXPECT_NEAR(w.pending_view->x_hi, s.pending.x_hi, 1e-12);
    EXPECT_NEAR(w.pending_view->y_lo, s.pending.y_lo, 1e-12);
    EXPECT_NEAR(w.pending_view->y_hi, s.pending.y_hi, 1e-12);
    EXPECT_TRUE(w.view_redo.empty());
  }
  EXPECT_EQ(w.view_undo.size(), 3u);

  // Undo after one zoom returns to the bounds before it; redo goes forward again.
  PlotWindow z = xy_model_window(1);
  apply_xy_key(z, XyKey::ZoomIn, start, xr);
  const PlotBounds zoomed = *z.pending_view;
  // The bounds passed in stand for what is on screen. Undo saves them for redo and makes the
  // newest undo entry the pending view; redo does the same the other way round. The caller must
  // therefore pass the zoomed bounds here and the start bounds below.
  apply_xy_key(z, XyKey::Undo, zoomed, xr);
  EXPECT_EQ(z.pending_view, start);
  EXPECT_TRUE(z.view_undo.empty());
  EXPECT_EQ(z.view_redo, std::vector<PlotBounds>{zoomed});
  apply_xy_key(z, XyKey::Redo, start, xr);
  EXPECT_EQ(z.pending_view, zoomed);
  EXPECT_EQ(z.view_undo, std::vector<PlotBounds>{start});
  EXPECT_TRUE(z.view_redo.empty());
}

// A long session of zooming keeps the newest steps of either history, not every one.
TEST(ApplyXyKey, HistoriesKeepTheirNewestEntries) {
  PlotWindow w = xy_model_window(1);
  const XRange xr{0.0, 1.0};
  PlotBounds b{0.0, 1.0, 0.0, 1.0};
  for (int i = 0; i < 70; ++i) {
    apply_xy_key(w, XyKey::ZoomIn, b, xr);
    // Feeding the pending view back as the current bounds plays the part of the plot that would
    // have applied it, so each zoom records a different step.
    b = *w.pending_view;
  }
  ASSERT_EQ(w.view_undo.size(), kViewHistoryLimit);
  PlotBounds expect_oldest{0.0, 1.0, 0.0, 1.0};
  {
    PlotWindow replay = xy_model_window(1);
    // Seventy zooms against a limit of 50 drop the first 20 entries. The oldest one left holds the
    // bounds before zoom 21, that is after 20 zooms. Replaying the same operations gives the same
    // rounding, so exact comparison works.
    for (int i = 0; i < 20; ++i) {
      apply_xy_key(replay, XyKey::ZoomIn, expect_oldest, xr);
      expect_oldest = *replay.pending_view;
    }
  }
  EXPECT_EQ(w.view_undo.front(), expect_oldest);

  for (int i = 0; i < 70; ++i) {
    const std::size_t before = w.view_undo.size();
    apply_xy_key(w, XyKey::Undo, b, xr);
    // The bounds follow the pending view just when there was something to undo. The first 50 undos
    // each move one entry to redo, and the last 20 find the history empty and change nothing, so
    // the walk ends at the oldest kept bounds and not at the original ones.
    if (before > 0) b = *w.pending_view;
  }
  EXPECT_TRUE(w.view_undo.empty());
  EXPECT_EQ(w.view_redo.size(), kViewHistoryLimit);
  EXPECT_EQ(b, expect_oldest);
}

TEST(ApplyXyBox, OrdersTheCornersAndRecordsTheStep) {
  PlotWindow w = xy_model_window(1);
  const PlotBounds current{0.0, 10.0, 0.0, 1.0};
  w.view_redo.push_back(current);
  // The box has its low and high values swapped on both axes, as when dragged from right to left
  // and from top to bottom. They are sorted per axis, 7 and 3 to 3 and 7, before becoming the
  // pending view.
  apply_xy_box(w, {7.0, 3.0, 0.9, 0.4}, current);
  EXPECT_EQ(w.pending_view, (PlotBounds{3.0, 7.0, 0.4, 0.9}));
  EXPECT_EQ(w.view_undo, std::vector<PlotBounds>{current});
  EXPECT_TRUE(w.view_redo.empty());
}

}  // namespace
}  // namespace vexo
