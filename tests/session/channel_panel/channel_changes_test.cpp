// Channel edits reach every curve that shows the channel, in every tab and as an X curve,
// against the data the plots draw (the joined laps while they are shown).
#include "session/channel_panel/channel_changes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/shell_test_support.h"
#include "session/channel_panel/calibration_requests.h"
#include "session/install/session_install.h"
#include "session/shell/channel_change_targets.h"
#include "session/video/engine_speed_frame.h"
#include "session/view/tabs.h"

namespace vexo {
namespace {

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

TEST(ChannelEdits, CalibrationReachesEveryCurveOfTheChannel) {
  Fixture f;
  const std::uint64_t b_version = f.live(1).data_version;
  apply_channel_changes(channel_change_targets(f.state),
                        ChannelChanges{{ChannelEdit{ChannelCal{10.0, 1.0, "bar"}, 0, std::nullopt},
                                        ChannelEdit{CalibrationRemoved{}, 99, std::nullopt}}});
  EXPECT_EQ(f.state.loaded.session->channels[0].cal, (ChannelCal{10.0, 1.0, "bar"}));
  EXPECT_EQ(f.live(0).full_max, 91.0);
  EXPECT_EQ(f.parked_x().full_max, 91.0);
  EXPECT_EQ(f.live(1).data_version, b_version);  // another channel keeps its cache

  apply_channel_changes(channel_change_targets(f.state),
                        ChannelChanges{{ChannelEdit{CalibrationRemoved{}, 0, std::nullopt}}});
  EXPECT_FALSE(f.state.loaded.session->channels[0].cal);
  EXPECT_EQ(f.live(0).full_max, 9.0);
}

TEST(ChannelEdits, FilterChangeKeepsTheCalibration) {
  Fixture f;
  f.state.loaded.session->channels[1].cal = ChannelCal{2.0, 0.0, "m"};
  apply_channel_changes(
      channel_change_targets(f.state),
      ChannelChanges{{ChannelEdit{CalibrationUnchanged{}, 1, Filter{FilterMovingAverage{100.0}}}}});
  EXPECT_EQ(f.state.loaded.session->channels[1].cal, (ChannelCal{2.0, 0.0, "m"}));
  EXPECT_EQ(f.state.loaded.session->channels[1].filter, Filter{FilterMovingAverage{100.0}});
}

TEST(ChannelEdits, JoinedLapsShowTheEditToo) {
  Fixture f;
  f.state.loaded.lap_view = testing::small_session(4, {"a", "b"});  // a = 0..3
  for (PlotWindow& w : f.state.view.windows) {
    for (PlotCurve& c : w.curves) c = new_plot_curve(c.channel, {}, *f.state.loaded.lap_view);
  }
  apply_channel_changes(channel_change_targets(f.state),
                        ChannelChanges{{ChannelEdit{ChannelCal{10.0, 0.0, ""}, 0, std::nullopt}}});
  EXPECT_EQ(f.state.loaded.lap_view->channels[0].cal, (ChannelCal{10.0, 0.0, ""}));
  EXPECT_EQ(f.live(0).full_max,
            30.0);  // the joined view's values, with the new calibration
}

TEST(ChannelEdits, EmptyListOrNoSessionChangesNothing) {
  Fixture f;
  const std::uint64_t v = f.live(0).data_version;
  apply_channel_changes(channel_change_targets(f.state), ChannelChanges{});
  EXPECT_EQ(f.live(0).data_version, v);
  f.state.loaded.session.reset();
  apply_channel_changes(channel_change_targets(f.state),
                        ChannelChanges{{ChannelEdit{ChannelCal{}, 0, std::nullopt}}});
  EXPECT_EQ(f.live(0).data_version, v);
}

// One frame's virtual-channel addition, "RPM_VIDEO" install and calibration edit, made by the
// one step: the new names move the table, so every curve is bound again and refreshed, once.
TEST(ChannelChanges, EditsOfSeveralSourcesRefreshEachCurveOnceInAFrame) {
  AppState s;
  s.loaded.session = testing::small_session(20, {"a", "b"});  // a = i, b = 2i
  Channel f;
  f.name = "f";
  f.formula = "a * 2";
  s.loaded.session->channels.push_back(std::move(f));
  recompute_virtual_channels(*s.loaded.session);
  s.view.windows.push_back(testing::window_of_channels(*s.loaded.session, {0, 1, 2}, 0));
  s.view.tabs.push_back(new_panel_tab("live"));
  PanelTab parked = new_panel_tab("parked");
  parked.windows.push_back(testing::window_of_channels(*s.loaded.session, {1}));
  s.view.tabs.push_back(std::move(parked));
  // The curves of both tabs, X curve included, by their places (the step rebuilds the
  // lists).
  const auto versions = [&s] {
    const PlotWindow& w = s.view.windows[0];
    const PlotWindow& parked_w = s.view.tabs[1].windows[0];
    return std::vector<std::uint64_t>{w.curves[0].data_version, w.curves[1].data_version,
                                      w.curves[2].data_version, w.xy_x_curves[0].data_version,
                                      parked_w.curves[0].data_version};
  };
  const std::vector<std::uint64_t> before = versions();

  // The estimate's track is in: the frame's engine-speed step asks for its channel.
  s.analysis.analyseur.estimer_regime = true;
  s.media.engine_speed_estimate.track = EngineSpeedTrack{Samples{0.0, 1.0}, Samples{50.0, 60.0}};
  engine_speed_frame_step(
      s.loaded, s.media, s.status, s.analysis.analyseur,
      {std::chrono::steady_clock::now(), [](auto&, auto&, auto&) { return AnalysisNews{}; }});
  s.dialogs.virtual_channels.name = "g";
  s.dialogs.virtual_channels.formula = "b + 1";
  s.loaded.channel_changes.add(SubmitFormulaChannel{});
  s.view.windows[0].pending_calibration = CalibrationRequest{0, ChannelCal{10.0, 0.0, "bar"}};
  ChannelChanges frame = take_window_calibration_edits(s.view.windows);
  frame.append(std::exchange(s.loaded.channel_changes, {}));
  EXPECT_TRUE(apply_channel_changes(channel_change_targets(s), std::move(frame)));

  const Dataset& ds = *s.loaded.session;
  EXPECT_TRUE(find_channel_exact(ds, "RPM_VIDEO"));
  ASSERT_TRUE(find_channel_exact(ds, "g"));
  EXPECT_EQ(ds.channels[*find_channel_exact(ds, "g")].values.back(), 39.0);
  const std::vector<std::uint64_t> after = versions();
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i] + 1) << i;
  const PlotWindow& w = s.view.windows[0];
  EXPECT_EQ(w.curves[0].full_max, 190.0);  // the new calibration
  EXPECT_EQ(w.curves[2].full_max, 380.0);  // the formula over it
  EXPECT_EQ(s.view.tabs[1].windows[0].curves[0].full_max, 38.0);
}

// Without a change of names only the curves of the edited channel and of the formulas that
// read it are refreshed, each once although both edits name the same channel.
TEST(ChannelChanges, InPlaceEditsRefreshOnlyTheCurvesTheyReach) {
  Fixture f;
  Channel twice;
  twice.name = "twice";
  twice.formula = "a * 2";
  f.state.loaded.session->channels.push_back(std::move(twice));
  recompute_virtual_channels(*f.state.loaded.session);
  f.state.view.windows[0].curves.push_back(new_plot_curve(2, {}, *f.state.loaded.session));
  const std::uint64_t a = f.live(0).data_version;
  const std::uint64_t b = f.live(1).data_version;
  const std::uint64_t formula = f.live(2).data_version;
  EXPECT_TRUE(apply_channel_changes(
      channel_change_targets(f.state),
      ChannelChanges{{ChannelEdit{ChannelCal{2.0, 0.0, ""}, 0, std::nullopt},
                      ChannelEdit{CalibrationUnchanged{}, 0, Filter{FilterNone{}}}}}));
  EXPECT_EQ(f.live(0).data_version, a + 1);
  EXPECT_EQ(f.live(1).data_version, b);
  EXPECT_EQ(f.live(2).data_version, formula + 1);
  EXPECT_EQ(f.live(2).full_max, 36.0);
}

// The lap changes of a frame build the joined-laps view once, however many asked for it: the
// curves follow it, the time windows are framed on it once, and no formula is recomputed.
TEST(ChannelChanges, LapChangesOfAFrameBuildTheJoinedViewOnce) {
  Fixture f;
  LoadedSession& loaded = f.state.loaded;
  loaded.session_laps = {Lap{1, 0.0, 0.4, false}, Lap{2, 0.4, 0.9, false}};
  loaded.selected_laps = {0};
  const std::uint64_t generation = f.state.jobs.formula_recompute.generation;
  EXPECT_TRUE(
      apply_channel_changes(channel_change_targets(f.state),
                            ChannelChanges{{LapViewChanged{.frame_windows = true}, LapViewChanged{},
                                            LapViewChanged{.frame_windows = true}}}));
  ASSERT_TRUE(loaded.lap_view);
  EXPECT_DOUBLE_EQ(loaded.joined_total_s, 0.4);
  EXPECT_EQ(f.live(0).full_max, 4.0);  // a over the first lap alone
  EXPECT_EQ(f.parked_x().full_max, 4.0);
  const PlotWindow& w = f.state.view.windows[0];
  ASSERT_TRUE(w.pending_x_range);
  EXPECT_DOUBLE_EQ(w.pending_x_range->hi, 0.4);
  EXPECT_EQ(w.zoom_undo.size(), 1u);
  EXPECT_EQ(f.state.jobs.formula_recompute.generation, generation);

  loaded.selected_laps.clear();
  EXPECT_TRUE(
      apply_channel_changes(channel_change_targets(f.state), ChannelChanges{{LapViewChanged{}}}));
  EXPECT_FALSE(loaded.lap_view);
  EXPECT_EQ(f.live(0).full_max, 9.0);
}

// The comparison's deltas go together with the curves waiting for either of them; a
// removal that does not ask for it leaves its waiting curves to take the channel back.
TEST(ChannelChanges, RemovedDeltasTakeTheCurvesWaitingForThem) {
  const struct {
    const char* what;
    bool drop;
    std::size_t curves_left;
  } cases[] = {{"deltas", true, 1}, {"a plain removal", false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    set_computed_channel(*f.state.loaded.session, "delta_t", Samples(10, 1.0), std::nullopt, "s");
    PlotWindow& w = f.state.view.windows[0];
    w.curves = {w.curves[0], testing::waiting_curve("delta_gps"),
                testing::waiting_curve("delta_t")};
    ChannelChanges changes;
    for (const char* name : {"delta_t", "delta_gps"}) {
      changes.add(RemoveComputedChannel{name, c.drop, c.drop});
    }
    EXPECT_TRUE(apply_channel_changes(channel_change_targets(f.state), std::move(changes)));
    EXPECT_FALSE(find_channel_exact(*f.state.loaded.session, "delta_t"));
    ASSERT_EQ(f.state.view.windows[0].curves.size(), c.curves_left);
    EXPECT_EQ(f.live(0).full_max, 9.0);
  }
}

// An alias taken away moves every channel after it up a place: a calibration asked for in
// the same frame still lands on the channel the window drew, and the curves follow by name.
TEST(ChannelChanges, AnAliasEditAndACalibrationOfOneFrameReachTheirChannels) {
  Fixture f;
  const std::vector<AliasConfig> aliases{{"c", {{"a", 3.0, 0.0}}}};
  apply_channel_changes(channel_change_targets(f.state), ChannelChanges{{AliasesChanged{aliases}}});
  set_computed_channel(*f.state.loaded.session, "rpm", Samples(10, 2.0), std::nullopt, "");
  const Dataset& ds = *f.state.loaded.session;
  ASSERT_EQ(find_channel_exact(ds, "c"), 2u);
  ASSERT_EQ(find_channel_exact(ds, "rpm"), 3u);
  f.state.view.windows[0] = testing::window_of_channels(ds, {0, 1, 2, 3});

  ChannelChanges changes;
  changes.add(AliasesChanged{{}});
  changes.add(ChannelEdit{ChannelCal{10.0, 0.0, "rpm"}, 3, std::nullopt});
  EXPECT_TRUE(apply_channel_changes(channel_change_targets(f.state), std::move(changes)));
  EXPECT_FALSE(find_channel_exact(ds, "c"));
  EXPECT_EQ(ds.channels[*find_channel_exact(ds, "rpm")].cal, (ChannelCal{10.0, 0.0, "rpm"}));
  const std::vector<PlotCurve>& curves = f.state.view.windows[0].curves;
  ASSERT_EQ(curves.size(), 3u);  // the alias's curve went with it
  EXPECT_EQ(ds.channels[curves[2].channel].name, "rpm");
  EXPECT_EQ(curves[2].flat_value, 20.0);
}

// A request made while a session was open goes with it: the next session never sees it.
TEST(ChannelChanges, PendingRequestsGoWithTheirSession) {
  testing::TempHome home;
  AppState s;
  s.loaded.session = testing::small_session(5, {"a"});
  s.loaded.channel_changes.add(RemoveComputedChannel{"a"});
  close_session(s, false);
  EXPECT_TRUE(s.loaded.channel_changes.empty());
}

}  // namespace
}  // namespace vexo
