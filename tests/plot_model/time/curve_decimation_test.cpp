// Decimation caches of curves: what a request gives, when a cache is reused, when a window
// is stale, the per-frame pass, and the automatic Y ranges read from the caches.

#include "plot_model/time/curve_decimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/parallel_for.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/time/decimation_share.h"
#include "plot_model/time/view_decimation.h"
#include "plot_view/plot_testing.h"

namespace vexo {
namespace {

using testing::ramp;
using testing::session_of;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> wave(std::size_t n) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = std::sin(static_cast<double>(i) * 0.01) * 50.0;
  return v;
}

// What the per-frame pass reports for this many stale windows: the pool's threads they were
// shared among, 0 on a single core where the calling thread does them all.
std::size_t pass_threads(std::size_t windows) {
  const std::size_t workers = parallel_workers(windows);
  return workers > 1 ? workers : 0;
}

PlotWindow time_window(const Dataset& ds, std::size_t curves, double t0, double t1,
                       unsigned width) {
  std::vector<PlotCurve> list;
  for (std::size_t c = 0; c < curves; ++c) list.push_back(new_plot_curve(c, {}, ds));
  PlotWindow w = new_plot_window(0, "t", std::move(list), YLayoutSharedAuto{});
  w.view_start = t0;
  w.view_end = t1;
  w.plot_width = width;
  return w;
}

TEST(DecimateCurve, BoundsPointsAndKeepsTheSamplesJustOutsideTheView) {
  const Dataset ds = session_of(200000, 0.001, {{"v", wave(200000)}});
  PlotCurve curve = new_plot_curve(0, {}, ds);
  // 100,000 samples in view (50 s to 150 s at 1 kHz) over 1000 columns.
  const DecimationRef d = decimate_curve(curve, ds, 50.0, 149.9995, 1000);
  ASSERT_TRUE(d->valid);
  EXPECT_LE(d->points.size(), 4000u);
  EXPECT_DOUBLE_EQ(d->points.front().x, 49.999);
  EXPECT_DOUBLE_EQ(d->points.back().x, 150.0);
  EXPECT_EQ(d->width, 1000u);
}

TEST(DecimateCurve, ColumnsAreClamped) {
  const Dataset ds = session_of(100000, 0.01, {{"v", wave(100000)}});
  struct Case {
    unsigned width;
    std::size_t max_points;
  };
  for (const Case c : {Case{5, 16 * 4}, Case{20000, 8192 * 4}, Case{0, 16 * 4}}) {
    PlotCurve curve = new_plot_curve(0, {}, ds);
    const DecimationRef d = decimate_curve(curve, ds, 0.0, 1000.0, c.width);
    EXPECT_LE(d->points.size(), c.max_points) << c.width;
    EXPECT_GT(d->points.size(), c.max_points / 2) << c.width;
  }
}

TEST(DecimateCurve, MissingSampleBreaksTheLineAfterItsColumn) {
  std::vector<double> v = wave(10000);
  v[5000] = kNaN;  // t = 50 s, the first sample of its column
  const Dataset ds = session_of(10000, 0.01, {{"v", std::move(v)}});
  PlotCurve curve = new_plot_curve(0, {}, ds);
  const DecimationRef d = decimate_curve(curve, ds, 0.0, 100.0, 100);
  std::vector<std::size_t> missing;
  for (std::size_t k = 0; k < d->points.size(); ++k) {
    if (std::isnan(d->points[k].y)) missing.push_back(k);
  }
  // The sample itself, as its column's first point, then the break after the column's last.
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(d->points[missing[0]].x, 50.0);
  ASSERT_GT(missing[1], missing[0] + 1);
  EXPECT_EQ(d->points[missing[1]].x, d->points[missing[1] - 1].x);
  EXPECT_FALSE(std::isnan(d->points[missing[1] - 1].y));
  EXPECT_TRUE(std::isfinite(d->visible_min) && std::isfinite(d->visible_max));
}

TEST(DecimateCurve, CacheHitAndTheInputsThatInvalidateIt) {
  Dataset ds = session_of(50000, 0.01, {{"v", wave(50000)}});
  PlotCurve curve = new_plot_curve(0, {}, ds);
  const std::vector<CurvePoint> first = decimate_curve(curve, ds, 10.0, 400.0, 800)->points;
  const CurvePoint* storage = decimate_curve(curve, ds, 10.0, 400.0, 800)->points.data();
  EXPECT_EQ(decimate_curve(curve, ds, 10.0, 400.0, 800)->points.data(), storage);  // reused

  // A shift moves every point by the shift.
  curve.shift_x = 0.1;
  {
    const DecimationRef shifted = decimate_curve(curve, ds, 10.1, 400.1, 800);
    ASSERT_EQ(shifted->points.size(), first.size());
    for (std::size_t k = 0; k < first.size(); ++k) {
      EXPECT_DOUBLE_EQ(shifted->points[k].x, first[k].x + 0.1);
      EXPECT_EQ(shifted->points[k].y, first[k].y);
    }
  }

  // A calibration keeps the length of the values; the cache must still follow it.
  ds.channels[0].cal = ChannelCal{2.0, 0.0, ""};
  refresh_curve_cache(curve, ds);
  const DecimationRef scaled = decimate_curve(curve, ds, 10.1, 400.1, 800);
  ASSERT_EQ(scaled->points.size(), first.size());
  EXPECT_EQ(scaled->points[3].y, 2.0 * first[3].y);
}

TEST(DecimateCurve, CurveOutsideTheSessionDrawsNothing) {
  Dataset ds = session_of(100, 0.1, {{"v", ramp(100)}});
  ds.channels[0].cal = ChannelCal{2.0, 0.0, ""};
  PlotCurve gone = new_plot_curve(3, {}, ds);
  // Values left from an earlier session, not yet refreshed, are not drawn either.
  PlotCurve left = new_plot_curve(0, {}, ds);
  left.channel = 3;
  for (PlotCurve* curve : {&gone, &left}) {
    const DecimationRef d = decimate_curve(*curve, ds, 0.0, 10.0, 100);
    EXPECT_TRUE(d->valid);
    EXPECT_TRUE(d->points.empty());
    EXPECT_TRUE(std::isinf(d->visible_min));
  }
}

TEST(DecimateCurve, ChannelLongerThanTheTimeBasePairsByTheShorter) {
  Dataset ds = session_of(100, 0.1, {{"v", ramp(150)}});
  PlotCurve curve = new_plot_curve(0, {}, ds);
  const DecimationRef d = decimate_curve(curve, ds, 0.0, 100.0, 100);
  ASSERT_EQ(d->points.size(), 100u);
  EXPECT_EQ(d->points.back().y, 99.0);
}

TEST(DecimateCurve, BorrowedCacheIsNeitherRewrittenNorRacedOn) {
  const Dataset ds = session_of(1000, 0.01, {{"v", wave(1000)}});
  PlotCurve curve = new_plot_curve(0, {}, ds);
  {
    auto writer = curve.decimation.try_borrow_mut();
    ASSERT_TRUE(writer);
    const DecimationRef d = decimate_curve(curve, ds, 0.0, 10.0, 100);
    EXPECT_FALSE(d->valid);  // reads as empty while a writer holds it
    EXPECT_TRUE(d->points.empty());
  }
  const DecimationRef reader = decimate_curve(curve, ds, 0.0, 10.0, 100);
  ASSERT_TRUE(reader->valid);
  // A reader holds the cache: a request for another view leaves it as it is.
  const DecimationRef again = decimate_curve(curve, ds, 0.0, 5.0, 100);
  EXPECT_EQ(again->t1, 10.0);
}

TEST(PlotCacheStale, FollowsViewWidthShiftDataAndVisibility) {
  Dataset ds = session_of(5000, 0.01, {{"a", wave(5000)}, {"b", ramp(5000)}});
  PlotWindow w = time_window(ds, 2, 0.0, 20.0, 500);
  EXPECT_TRUE(time_window_is_stale(w, ds));
  decimate_window_curves(w, ds);
  EXPECT_FALSE(time_window_is_stale(w, ds));

  w.curves[1].shift_x = 0.1;
  EXPECT_TRUE(plot_cache_stale(w, ds));
  decimate_window_curves(w, ds);
  w.plot_width = 501;
  EXPECT_TRUE(plot_cache_stale(w, ds));
  decimate_window_curves(w, ds);

  // A filter keeps the data length: the data version tells the caches apart.
  w.curves[0].filter = FilterMovingAverage{100.0};
  refresh_curve_cache(w.curves[0], ds);
  EXPECT_TRUE(plot_cache_stale(w, ds));
  decimate_window_curves(w, ds);

  // The channel's values grew without a refresh (raw values are drawn directly).
  ds.channels[1].values.push_back(1.0);
  EXPECT_TRUE(plot_cache_stale(w, ds));
  decimate_window_curves(w, ds);
  EXPECT_FALSE(plot_cache_stale(w, ds));

  // A hidden curve is never decimated and never makes its window stale.
  w.curves[1].hidden = true;
  w.curves[1].shift_x = 5.0;
  EXPECT_FALSE(plot_cache_stale(w, ds));
  decimate_window_curves(w, ds);
  EXPECT_EQ(w.curves[1].decimation.try_borrow().value()->shift, 0.1);

  w.view_end = kNaN;
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_TRUE(plot_cache_stale(w, ds));
    decimate_window_curves(w, ds);
  }
}

TEST(PlotCacheStale, OnlyTimeWindowsWithCurves) {
  const Dataset ds = session_of(100, 0.1, {{"a", ramp(100)}});
  PlotWindow empty = time_window(ds, 0, 0.0, 1.0, 100);
  EXPECT_FALSE(plot_cache_stale(empty, ds));
  PlotWindow xy = time_window(ds, 1, 0.0, 1.0, 100);
  xy.kind = PlotKind::Xy;
  EXPECT_FALSE(plot_cache_stale(xy, ds));
}

TEST(DecimateStaleWindows, OneOnTheCallerSeveralOnThreads) {
  const Dataset ds = session_of(20000, 0.01, {{"a", wave(20000)}, {"b", ramp(20000)}});
  std::vector<PlotWindow> windows;
  for (int k = 0; k < 3; ++k) windows.push_back(time_window(ds, 2, 0.0, 100.0 + k, 600));
  windows[2].open = false;

  EXPECT_EQ(decimate_stale_windows(windows, ds), pass_threads(2));
  EXPECT_FALSE(plot_cache_stale(windows[0], ds));
  EXPECT_FALSE(plot_cache_stale(windows[1], ds));
  EXPECT_TRUE(plot_cache_stale(windows[2], ds));  // closed: left alone

  windows[1].view_start = 1.0;
  EXPECT_EQ(decimate_stale_windows(windows, ds), 0u);  // one window: no thread
  EXPECT_FALSE(plot_cache_stale(windows[1], ds));
  EXPECT_EQ(decimate_stale_windows(windows, ds), 0u);  // nothing stale
}

TEST(DecimateStaleWindows, ThreadsGiveWhatOneThreadGives) {
  // Eight windows over the same channels, each on its own thread, against the same requests
  // made one after the other.
  const Dataset ds = session_of(300000, 0.001, {{"a", wave(300000)}, {"b", ramp(300000)}});
  std::vector<PlotWindow> windows;
  for (int k = 0; k < 8; ++k)
    windows.push_back(time_window(ds, 2, k * 10.0, 100.0 + k * 20.0, 700 + 300 * k));
  std::vector<PlotWindow> alone = windows;
  EXPECT_EQ(decimate_stale_windows(windows, ds), pass_threads(8));
  for (std::size_t k = 0; k < alone.size(); ++k) {
    for (std::size_t c = 0; c < 2; ++c) {
      const auto want = decimate_curve(alone[k].curves[c], ds, alone[k].view_start,
                                       alone[k].view_end, alone[k].plot_width);
      const auto got = windows[k].curves[c].decimation.try_borrow();
      ASSERT_TRUE(got && (*got)->valid);
      ASSERT_EQ((*got)->points.size(), want->points.size()) << k << " " << c;
      for (std::size_t i = 0; i < want->points.size(); ++i) {
        EXPECT_EQ((*got)->points[i].x, want->points[i].x);
        EXPECT_EQ((*got)->points[i].y, want->points[i].y);
      }
    }
  }
}

TEST(CurveYRange, ByModeWithTheFlatLineWidened) {
  const Dataset ds = session_of(1000, 0.01,
                                {{"c100", std::vector<double>(1000, 100.0)},
                                 {"c2", std::vector<double>(1000, 2.0)},
                                 {"ramp", ramp(1000)}});
  struct Case {
    std::size_t channel;
    CurveYMode mode;
    bool decimated_first;
    ValueRange want;
  };
  const Case cases[] = {
      {0, CurveYModeAutoVisible{}, false, {95.0, 105.0}},
      {1, CurveYModeAutoVisible{}, true, {1.5, 2.5}},
      {0, CurveYModeAutoFull{}, false, {95.0, 105.0}},  // constant: room around its value
      {2, CurveYModeAutoFull{}, false, {0.0, 999.0}},
      {2, CurveYModeFixed{-3.0, 4.0}, false, {-3.0, 4.0}},
      // Without the cache: the view alone (1 s to 2 s is samples 100 … 200).
      {2, CurveYModeAutoVisible{}, false, {100.0, 200.0}},
      // From the cache: its range includes the sample on each side.
      {2, CurveYModeAutoVisible{}, true, {99.0, 201.0}},
  };
  for (const Case& c : cases) {
    PlotCurve curve = new_plot_curve(c.channel, {}, ds);
    curve.y_mode = c.mode;
    if (c.decimated_first) decimate_curve(curve, ds, 1.0, 2.0, 100);
    const ValueRange got = curve_y_range(curve, ds, 1.0, 2.0);
    EXPECT_DOUBLE_EQ(got.low, c.want.low) << c.channel;
    EXPECT_DOUBLE_EQ(got.high, c.want.high) << c.channel;
  }
}

TEST(CurveYRange, NothingVisibleFallsBackToTheFullRange) {
  const Dataset ds = session_of(100, 0.1, {{"ramp", ramp(100)}});
  PlotCurve curve = new_plot_curve(0, {}, ds);
  curve.y_mode = CurveYModeAutoVisible{};
  const ValueRange got = curve_y_range(curve, ds, 50.0, 60.0);
  EXPECT_EQ(got, (ValueRange{0.0, 99.0}));
}

TEST(WindowVisibleYRange, UnionOfShownCurvesElseFullRanges) {
  const Dataset ds = session_of(1000, 0.01, {{"ramp", ramp(1000)}, {"neg", ramp(1000, -1.0)}});
  PlotWindow w = time_window(ds, 2, 1.0, 2.0, 100);
  EXPECT_EQ(window_visible_y_range(w, ds, 1.0, 2.0), (ValueRange{-200.0, 200.0}));
  w.curves[1].hidden = true;
  EXPECT_EQ(window_visible_y_range(w, ds, 1.0, 2.0), (ValueRange{100.0, 200.0}));
  // Nothing in view: the full ranges of every curve, hidden ones too.
  EXPECT_EQ(window_visible_y_range(w, ds, 50.0, 60.0), (ValueRange{-999.0, 999.0}));
}

TEST(PlotWidth, FromPointsNeverOverflows) {
  EXPECT_EQ(plot_width_from_points(800.7), 800u);
  EXPECT_EQ(plot_width_from_points(10.0), 64u);
  EXPECT_EQ(plot_width_from_points(kNaN), 64u);
  EXPECT_EQ(plot_width_from_points(1e30), std::numeric_limits<unsigned>::max());
  EXPECT_EQ(plot_width_from_points(-1e30), 64u);
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

std::vector<CurvePoint> points_of(PlotCurve& c, const Dataset& ds, double t0, double t1,
                                  unsigned width) {
  return decimate_curve(c, ds, t0, t1, width)->points;
}

bool same_points(const std::vector<CurvePoint>& a, const std::vector<CurvePoint>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || !(a[i].y == b[i].y || (std::isnan(a[i].y) && std::isnan(b[i].y))))
      return false;
  }
  return true;
}

std::shared_ptr<const MinMaxPyramid> pyramid_of(const PlotCurve& c) {
  return (*c.decimation.try_borrow())->pyramid;
}

// Linked windows over one channel: the second takes the first's points and pyramid; a curve
// with display values of its own, another view or another shift decimates for itself.
TEST(DecimationShare, LinkedWindowsDecimateAChannelOnceAndStillGetTheirOwnPoints) {
  std::vector<double> noisy = wave(300000);
  for (std::size_t i = 0; i < noisy.size(); i += 7) noisy[i] += 3.0;
  for (std::size_t i = 1000; i < 1300; ++i) noisy[i] = kNaN;
  const Dataset ds = session_of(300000, 0.001, {{"a", noisy}, {"b", wave(300000)}});
  PlotWindow first = time_window(ds, 2, 10.0, 250.0, 700);
  PlotWindow second = time_window(ds, 2, 10.0, 250.0, 700);
  second.curves[1].filter = FilterMovingAverage{50.0};
  refresh_curve_cache(second.curves[1], ds);
  PlotWindow shifted = time_window(ds, 1, 10.0, 250.0, 700);
  shifted.curves[0].shift_x = 0.25;

  DecimationShare share;
  decimate_window_curves(first, ds, &share);
  decimate_window_curves(second, ds, &share);
  decimate_window_curves(shifted, ds, &share);

  PlotWindow alone = time_window(ds, 2, 10.0, 250.0, 700);
  alone.curves[1].filter = FilterMovingAverage{50.0};
  refresh_curve_cache(alone.curves[1], ds);
  PlotWindow shifted_alone = time_window(ds, 1, 10.0, 250.0, 700);
  shifted_alone.curves[0].shift_x = 0.25;
  for (std::size_t c = 0; c < 2; ++c) {
    EXPECT_TRUE(same_points(points_of(second.curves[c], ds, 10.0, 250.0, 700),
                            points_of(alone.curves[c], ds, 10.0, 250.0, 700)))
        << "curve " << c;
  }
  EXPECT_TRUE(same_points(points_of(shifted.curves[0], ds, 10.0, 250.0, 700),
                          points_of(shifted_alone.curves[0], ds, 10.0, 250.0, 700)));
  EXPECT_FALSE(plot_cache_stale(second, ds));
  // The raw channel's pyramid is the first window's; the filtered curve built its own.
  EXPECT_EQ(pyramid_of(second.curves[0]), pyramid_of(first.curves[0]));
  EXPECT_NE(pyramid_of(second.curves[1]), pyramid_of(first.curves[1]));
  EXPECT_NE(pyramid_of(second.curves[1]), nullptr);
}

// Four linked windows decimated side by side on the pass's threads: each channel gets one
// pyramid between them, and calibrated curves one list of displayed values, while the points
// stay those each curve would make alone.
TEST(DecimationShare, PassThreadsBuildOnePyramidAndHoldOneListPerChannel) {
  const std::size_t n = 300'000;
  Dataset ds = session_of(n, 0.001, {{"raw", wave(n)}, {"unit", wave(n)}, {"scaled", ramp(n)}});
  ds.channels[1].cal = ChannelCal{1.0, 0.0, "km/h"};
  ds.channels[2].cal = ChannelCal{0.5, -3.0, "bar"};
  std::vector<PlotWindow> windows;
  for (int k = 0; k < 4; ++k) windows.push_back(time_window(ds, 3, 10.0, 280.0, 600));
  windows[3].curves[2].filter = FilterMovingAverage{20.0};  // other values: a list of its own
  refresh_curve_cache(windows[3].curves[2], ds);
  const auto* own_list = windows[3].curves[2].display_values.get();

  DecimationShare share;
  decimate_stale_windows(windows, ds, &share);

  for (std::size_t c = 0; c < 3; ++c) {
    SCOPED_TRACE(::testing::Message() << "curve " << c);
    for (std::size_t k = 1; k < 3; ++k) {
      EXPECT_EQ(pyramid_of(windows[k].curves[c]), pyramid_of(windows[0].curves[c]));
      EXPECT_EQ(windows[k].curves[c].display_values, windows[0].curves[c].display_values);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      PlotWindow alone = time_window(ds, 3, 10.0, 280.0, 600);
      alone.curves[c].filter = windows[k].curves[c].filter;
      refresh_curve_cache(alone.curves[c], ds);
      EXPECT_TRUE(same_points(points_of(windows[k].curves[c], ds, 10.0, 280.0, 600),
                              points_of(alone.curves[c], ds, 10.0, 280.0, 600)))
          << "window " << k;
    }
  }
  EXPECT_NE(pyramid_of(windows[0].curves[0]), nullptr);
  EXPECT_FALSE(windows[0].curves[1].display_values);  // a unit only: the raw values
  EXPECT_TRUE(windows[0].curves[2].display_values);
  EXPECT_EQ(windows[3].curves[2].display_values.get(), own_list);
  EXPECT_NE(pyramid_of(windows[3].curves[2]), pyramid_of(windows[0].curves[2]));
}

// A window that built its pyramid alone (it was the only one stale) gives it up for the
// share's once linked windows decimate together, whichever goes first, so that a channel ends
// with one pyramid.
TEST(DecimationShare, CurvesWithPyramidsOfTheirOwnComeToHoldOne) {
  const Dataset ds = session_of(200'000, 0.001, {{"a", wave(200'000)}});
  for (const bool alone_first : {true, false}) {
    SCOPED_TRACE(alone_first ? "the window that built alone goes first" : "it goes second");
    PlotWindow alone = time_window(ds, 1, 5.0, 150.0, 500);
    PlotWindow shared = time_window(ds, 1, 5.0, 150.0, 500);
    decimate_window_curves(alone, ds);
    DecimationShare share;
    decimate_window_curves(shared, ds, &share);
    ASSERT_NE(pyramid_of(alone.curves[0]), pyramid_of(shared.curves[0]));
    share.clear();  // the next frame, both panned
    for (PlotWindow* w :
         alone_first ? std::vector{&alone, &shared} : std::vector{&shared, &alone}) {
      w->view_start = 6.0;
      decimate_window_curves(*w, ds, &share);
    }
    EXPECT_EQ(pyramid_of(alone.curves[0]), pyramid_of(shared.curves[0]));
  }
}

// Displayed values made before a calibration change are not handed to a curve refreshed
// after it, nor the other way round, even within one frame.
TEST(DecimationShare, ValuesFromOtherInputsAreNotMatched) {
  Dataset ds = session_of(20'000, 0.001, {{"a", ramp(20'000)}});
  ds.channels[0].cal = ChannelCal{2.0, 0.0, "bar"};
  PlotWindow before = time_window(ds, 1, 1.0, 15.0, 300);
  ds.channels[0].cal = ChannelCal{3.0, 0.0, "bar"};
  PlotWindow after = time_window(ds, 1, 1.0, 15.0, 300);
  DecimationShare share;
  decimate_window_curves(before, ds, &share);
  decimate_window_curves(after, ds, &share);
  EXPECT_NE(before.curves[0].display_values, after.curves[0].display_values);
  EXPECT_EQ(after.curves[0].display_values->values[10], 30.0);
  EXPECT_EQ(before.curves[0].display_values->values[10], 20.0);
}

// Windows decimated side by side on the pass's threads, all offering to one share.
TEST(DecimationShare, ThreadsOfThePassShareSafely) {
  const Dataset ds = session_of(200000, 0.001, {{"a", wave(200000)}, {"b", ramp(200000)}});
  std::vector<PlotWindow> windows;
  for (int k = 0; k < 4; ++k) windows.push_back(time_window(ds, 2, 5.0 + k % 2, 150.0, 500));
  DecimationShare share;
  EXPECT_EQ(decimate_stale_windows(windows, ds, &share), pass_threads(4));
  for (std::size_t k = 0; k < windows.size(); ++k) {
    PlotWindow alone = time_window(ds, 2, 5.0 + k % 2, 150.0, 500);
    for (std::size_t c = 0; c < 2; ++c) {
      EXPECT_TRUE(same_points(points_of(windows[k].curves[c], ds, 5.0 + k % 2, 150.0, 500),
                              points_of(alone.curves[c], ds, 5.0 + k % 2, 150.0, 500)))
          << "window " << k << " curve " << c;
    }
  }
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

// A view of few columns is done on the calling thread; one of many curves over many columns
// and samples on several, with the points the calling thread would have made.
TEST(DecimateViewCurves, ThreadsOnlyForLargeViewsAndTheSamePoints) {
  const std::size_t n = 600'000;
  const Dataset ds = session_of(n, 0.001, {{"a", wave(n)}, {"b", ramp(n)}, {"c", wave(n)}});
  PlotWindow small = time_window(ds, 3, 0.0, 590.0, 500);
  EXPECT_EQ(decimate_view_curves(small.curves, ds, 0.0, 590.0, 500), 0u);
  PlotWindow wide = time_window(ds, 3, 0.0, 590.0, 8192);
  const std::size_t started = decimate_view_curves(wide.curves, ds, 0.0, 590.0, 8192);
  if (parallel_workers(3) > 1) {
    EXPECT_GE(started, 2u);
  }
  for (std::size_t c = 0; c < 3; ++c) {
    PlotCurve alone = new_plot_curve(c, {}, ds);
    EXPECT_TRUE(same_points(points_of(wide.curves[c], ds, 0.0, 590.0, 8192),
                            points_of(alone, ds, 0.0, 590.0, 8192)))
        << "curve " << c;
  }
}

}  // namespace
}  // namespace vexo
