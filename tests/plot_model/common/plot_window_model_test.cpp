// New windows and curves, and the bounded view histories.

#include <gtest/gtest.h>

#include "plot_model/common/plot_window.h"
#include "plot_model/common/view_history.h"
#include "plot_view/plot_testing.h"

namespace vexo {
namespace {

using testing::ramp;
using testing::session_of;

// Checks the state in which a window and a curve start, what a copied curve takes from its
// original, and the limit of 50 entries on the undo and redo lists. The history tests run the same
// functions on two pairs of lists held by a window, one of XRange and one of PlotBounds. A
// recorded step goes on the undo list and empties the redo list. Stepping back or forward takes
// the range now shown, keeps it on the opposite list and returns the one to show next.
TEST(NewPlotWindow, DefaultsOfEveryKindsSettings) {
  const PlotWindow w = new_plot_window(7, "Graphe temporel — #7", {}, YLayoutOverlay{});
  EXPECT_EQ(w.id, 7u);
  EXPECT_EQ(w.kind, PlotKind::Time);
  // These numbers are pinned along with the names, so renumbering the kinds fails here.
  EXPECT_EQ(static_cast<int>(PlotKind::Time), 0);
  EXPECT_EQ(static_cast<int>(PlotKind::Trend), 15);
  EXPECT_TRUE(std::holds_alternative<YLayoutOverlay>(w.y_layout));
  // Set in a new window …
  for (bool flag :
       {w.open, w.settings.time.linked, w.settings.time.lap_bands, w.settings.time.delta_rezero,
        w.settings.hist.hist_follow, w.settings.psd.psd_follow, w.settings.rain.rain_follow,
        w.settings.gg.gg_follow, w.settings.bars.bars_follow, w.settings.xyz.xyz_follow,
        w.settings.psd.psd_db, w.settings.hist.hist_percent, w.settings.xy.xy_point_filled})
    EXPECT_TRUE(flag);
  // … and every other flag clear.
  for (bool flag : {w.settings.time.snap_auto, w.settings.time.show_minmax, w.settings.time.x_dist,
                    w.settings.time3d.fx3d, w.settings.xy.xy_points, w.settings.hist.hist_overlay,
                    w.settings.xyz.xyz_persp, w.settings.xyz.xyz_connect, w.maximize_request,
                    w.reset_view_request, w.ref_placing, w.moveto_open, w.minmax_open,
                    w.minmax_full_range, w.fit_window_open, w.cursor_on_lap_distance})
    EXPECT_FALSE(flag);
  EXPECT_EQ(w.view_start, 0.0);
  EXPECT_EQ(w.view_end, 1.0);
  EXPECT_EQ(w.plot_width, 1200u);
  EXPECT_EQ(w.settings.time.step_ms, 10.0);
  EXPECT_EQ(w.settings.time.seg_mode, SegMode::Sectors);
  EXPECT_EQ(w.settings.time.seg_step_m, 200.0);
  EXPECT_EQ(w.settings.time.keep_pct, 107.0);
  EXPECT_EQ(w.settings.time.corner_cfg, (CornerConfig{150.0, 25.0, 25.0}));
  // The vector is compared whole: its length of one counts as well as the value.
  EXPECT_EQ(w.settings.time.area_heights, std::vector<float>{1.0f});
  EXPECT_EQ(w.settings.hist.hist_bins, 40u);
  EXPECT_EQ(w.settings.psd.psd_nfft, 1024u);
  EXPECT_EQ(w.settings.rain.rain_nfft, 256u);
  EXPECT_EQ(w.settings.rain.rain_db, 80.0f);
  // EXPECT_EQ compares exactly, and 0.55 has no exact binary form: a float holding 0.55f differs
  // from the double 0.55, so the suffix is needed.
  EXPECT_EQ(w.settings.time3d.fx3d_yaw, 0.55f);
  EXPECT_EQ(w.settings.xyz.xyz_pitch, 0.42f);
  EXPECT_TRUE(w.xy_x_curves.empty());
  // Every operand converts to whether it is set, so one check covers them all, but a failure does
  // not tell which one was set.
  EXPECT_FALSE(w.current_rect || w.restore_rect || w.placement || w.pending_x_range ||
               w.pending_lap_cut || w.pending_calibration || w.drag_shift || w.zoom_all_request ||
               w.lap_stats || w.gg_points);
}

TEST(NewPlotCurve, DefaultsAndDisplayedValues) {
  Dataset ds = session_of(4, 1.0, {{"a", {1.0, 3.0, 2.0, 5.0}}});
  const PlotCurve raw = new_plot_curve(0, {10, 20, 30, 255}, ds);
  EXPECT_EQ(raw.color, (CurveColor{10, 20, 30, 255}));
  EXPECT_FALSE(raw.display_values);  // raw values are drawn as they are
  // The range and mean come from the channel's samples even though the curve keeps no displayed
  // values of its own.
  EXPECT_EQ(raw.full_min, 1.0);
  EXPECT_EQ(raw.full_max, 5.0);
  // (1 + 3 + 2 + 5) / 4 = 2.75, which a double holds exactly.
  EXPECT_EQ(raw.mean, 2.75);
  EXPECT_TRUE(std::holds_alternative<FilterNone>(raw.filter));
  EXPECT_TRUE(std::holds_alternative<CurveYModeAutoFull>(raw.y_mode));
  EXPECT_EQ(raw.man_top, 0.0f);
  EXPECT_EQ(raw.man_bottom, 1.0f);
  EXPECT_FALSE(raw.hidden || raw.best_fit);
  // The cache starts out marked as not valid. The borrow taken to read the flag is a temporary and
  // ends with this check.
  EXPECT_FALSE(raw.decimation.try_borrow().value()->valid);
}

TEST(PlotCurve, CopiesCarryTheCacheButNoBorrow) {
  const Dataset ds = session_of(4, 1.0, {{"a", ramp(4)}});
  PlotCurve a = new_plot_curve(0, {}, ds);
  {
    // The inner block ends this write borrow before the reader below is taken.
    auto w = a.decimation.try_borrow_mut();
    ASSERT_TRUE(w);
    (*w)->points.push_back({1.0, 2.0});
  }
  auto reader = a.decimation.try_borrow();
  PlotCurve b = a;  // copied while a reader holds the original
  // Had the copy taken over the borrow state, the reader on a would block this writer too. The
  // writer is a temporary, so it is gone before the next line reads b.
  EXPECT_TRUE(b.decimation.try_borrow_mut());
  EXPECT_EQ(b.decimation.try_borrow().value()->points.size(), 1u);
  EXPECT_FALSE(a.decimation.try_borrow_mut());  // the reader still holds a
}

TEST(ViewHistory, ZoomStepsUndoAndRedo) {
  PlotWindow w = new_plot_window(0, "t", {}, YLayoutSharedAuto{});
  // k runs from 0 to 50, one step more than the list holds, so 1 to 50 remain.
  for (int k = 0; k <= 50; ++k)
    record_view_step(w.zoom_undo, w.zoom_redo, XRange{double(k), double(k) + 1.0});
  // A fatal check, because front() and back() need a list that is not empty.
  ASSERT_EQ(w.zoom_undo.size(), 50u);
  EXPECT_EQ(w.zoom_undo.front().lo, 1.0);  // after 51 steps the oldest is gone
  EXPECT_EQ(w.zoom_undo.back().lo, 50.0);

  const XRange shown{100.0, 101.0};
  const auto back = step_view_back(w.zoom_undo, w.zoom_redo, shown);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->lo, 50.0);
  // After the undo the range on screen is *back, so that is what goes in as the shown one and
  // returns to the undo list.
  const auto forward = step_view_forward(w.zoom_undo, w.zoom_redo, *back);
  EXPECT_EQ(forward, shown);  // undo then redo returns to the range before the undo

  // Puts an entry on the redo list again; without it the check for an empty list below would prove
  // nothing.
  step_view_back(w.zoom_undo, w.zoom_redo, shown);
  record_view_step(w.zoom_undo, w.zoom_redo, shown);
  EXPECT_TRUE(w.zoom_redo.empty());  // a step after an undo empties the redo list

  std::vector<XRange> none;
  std::vector<XRange> redo;
  // With nothing to undo, the shown range must not go on the redo list either, or a redo would
  // lead to the range already shown.
  EXPECT_FALSE(step_view_back(none, redo, shown));
  EXPECT_TRUE(redo.empty());
}

TEST(ViewHistory, BoundsHistoryIsCappedToo) {
  // The X/Y bounds keep the same limit as the zoom, on both sides, whatever the order of
  // steps, undos and redos.
  PlotWindow w = new_plot_window(0, "xy", {}, YLayoutSharedAuto{});
  for (int k = 0; k < 200; ++k) {
    const PlotBounds b{double(k), double(k) + 1.0, 0.0, 1.0};
    record_view_step(w.view_undo, w.view_redo, b);
  }
  EXPECT_EQ(w.view_undo.size(), 50u);
  // Pushed directly, since undoing from a list of 50 could never bring more than 50 entries here.
  for (int k = 0; k < 60; ++k) push_view_history(w.view_redo, PlotBounds{});
  EXPECT_EQ(w.view_redo.size(), 50u);
  // The undo list is already full, so each of the first 50 redos would take it past the limit if
  // this direction were not capped. The last ten find nothing to redo.
  for (int k = 0; k < 60; ++k) step_view_forward(w.view_undo, w.view_redo, PlotBounds{});
  EXPECT_EQ(w.view_undo.size(), 50u);
}

}  // namespace
}  // namespace vexo
