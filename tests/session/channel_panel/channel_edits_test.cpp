// Channel edits reach every curve that shows the channel, in every tab and as an X curve,
// against the data the plots draw (the joined laps while they are shown).
#include "session/channel_panel/channel_edits.h"

#include <gtest/gtest.h>

#include "app/shell_test_support.h"
#include "session/layout/tabs.h"

namespace vexo {
namespace {

// Channel a peaks at 9 and b at 18 over the ten samples. The active tab's windows live in
// view.windows, so the "live" tab entry stays empty, while the parked tab holds its own window,
// with b as its curve and a as its X curve.
struct Fixture {
  AppState state;
  Fixture() {
    state.loaded.session = testing::small_session(10, {"a", "b"});  // a = i, b = 2i
    state.view.windows.push_back(testing::window_of_channels(*state.loaded.session, {0, 1}));
    state.view.tabs.push_back(new_panel_tab("live"));
    PanelTab parked = new_panel_tab("parked");
    parked.windows.push_back(testing::window_of_channels(*state.loaded.session, {1}, 0));
    state.view.tabs.push_back(std::move(parked));
  }
  const PlotCurve& live(std::size_t i) const { return state.view.windows[0].curves[i]; }
  const PlotCurve& parked_x() const { return state.view.tabs[1].windows[0].xy_x_curves[0]; }
};

// The expected peak is 9 × 10 + 1 = 91, in the live curve and in the parked tab's X curve alike.
// The second edit names index 99, past the two channels, and must be passed over without
// disturbing the first.
TEST(ChannelEdits, CalibrationReachesEveryCurveOfTheChannel) {
  Fixture f;
  const std::uint64_t b_version = f.live(1).data_version;
  apply_channel_edits(f.state.loaded, f.state.compare, f.state.view, f.state.jobs.formula_recompute,
                      f.state.status,
                      {ChannelEdit{ChannelCal{10.0, 1.0, "bar"}, 0, std::nullopt},
                       ChannelEdit{CalibrationRemoved{}, 99, std::nullopt}});
  EXPECT_EQ(f.state.loaded.session->channels[0].cal, (ChannelCal{10.0, 1.0, "bar"}));
  EXPECT_EQ(f.live(0).full_max, 91.0);
  EXPECT_EQ(f.parked_x().full_max, 91.0);
  EXPECT_EQ(f.live(1).data_version, b_version);  // another channel keeps its cache

  apply_channel_edits(f.state.loaded, f.state.compare, f.state.view, f.state.jobs.formula_recompute,
                      f.state.status, {ChannelEdit{CalibrationRemoved{}, 0, std::nullopt}});
  // Removal brings back the raw peak of 9, so the calibration is applied on top of stored values
  // and never written into them.
  EXPECT_FALSE(f.state.loaded.session->channels[0].cal);
  EXPECT_EQ(f.live(0).full_max, 9.0);
}

// CalibrationUnchanged differs from CalibrationRemoved: an edit that only carries a filter must
// leave the calibration set just before it in place.
TEST(ChannelEdits, FilterChangeKeepsTheCalibration) {
  Fixture f;
  f.state.loaded.session->channels[1].cal = ChannelCal{2.0, 0.0, "m"};
  apply_channel_edits(f.state.loaded, f.state.compare, f.state.view, f.state.jobs.formula_recompute,
                      f.state.status,
                      {ChannelEdit{CalibrationUnchanged{}, 1, Filter{FilterMovingAverage{100.0}}}});
  EXPECT_EQ(f.state.loaded.session->channels[1].cal, (ChannelCal{2.0, 0.0, "m"}));
  EXPECT_EQ(f.state.loaded.session->channels[1].filter, Filter{FilterMovingAverage{100.0}});
}

TEST(ChannelEdits, JoinedLapsShowTheEditToo) {
  Fixture f;
  f.state.loaded.lap_view = testing::small_session(4, {"a", "b"});  // a = 0..3
  // The fixture made these curves from the ten-sample session, so they are made again from the
  // joined view, as they would be while laps are shown.
  for (PlotWindow& w : f.state.view.windows) {
    for (PlotCurve& c : w.curves) c = new_plot_curve(c.channel, {}, *f.state.loaded.lap_view);
  }
  apply_channel_edits(f.state.loaded, f.state.compare, f.state.view, f.state.jobs.formula_recompute,
                      f.state.status, {ChannelEdit{ChannelCal{10.0, 0.0, ""}, 0, std::nullopt}});
  // The peak below tells the two data sets apart: the joined view gives 3 × 10 = 30, where the
  // full session would give 90.
  EXPECT_EQ(f.state.loaded.lap_view->channels[0].cal, (ChannelCal{10.0, 0.0, ""}));
  EXPECT_EQ(f.live(0).full_max, 30.0);  // the joined view's values, with the new calibration
}

TEST(ChannelEdits, EmptyListOrNoSessionChangesNothing) {
  Fixture f;
  const std::uint64_t v = f.live(0).data_version;
  apply_channel_edits(f.state.loaded, f.state.compare, f.state.view, f.state.jobs.formula_recompute,
                      f.state.status, {});
  EXPECT_EQ(f.live(0).data_version, v);
  // The curves outlive the session here, so their version can still be read after the edit has
  // been ignored.
  f.state.loaded.session.reset();
  apply_channel_edits(f.state.loaded, f.state.compare, f.state.view, f.state.jobs.formula_recompute,
                      f.state.status, {ChannelEdit{ChannelCal{}, 0, std::nullopt}});
  EXPECT_EQ(f.live(0).data_version, v);
}

}  // namespace
}  // namespace vexo
