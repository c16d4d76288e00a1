// A fusion run replaces the fused channels of earlier runs and nothing else, and the plots
// follow the new table by name.
#include "session/fusion/fusion_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/shell_test_support.h"
#include "data/fusion_config.h"
#include "session/analysis/fusion_dock_state.h"
#include "session/view/tabs.h"

namespace vexo {
namespace {

std::vector<std::string> names_of(const Dataset& ds) {
  std::vector<std::string> out;
  for (const Channel& ch : ds.channels) out.push_back(ch.name);
  return out;
}

// Values from `first` up by 1.
Channel fused(std::string name, double first, std::size_t n) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = Samples(n);
  for (std::size_t i = 0; i < n; ++i) ch.values[i] = first + static_cast<double>(i);
  ch.is_virtual = true;
  return ch;
}

const std::string& curve_name(const AppState& s, const PlotCurve& c) {
  return s.loaded.session->channels[c.channel].name;
}

// A session with fused channels of an earlier run between its own, a file's own "fused_"
// channel and a computed altitude, shown by a live window and by a parked tab's.
struct FusedSession {
  AppState state;
  FusedSession() {
    Dataset ds = testing::small_session(10, {"a", "fused_file"});
    ds.channels.insert(ds.channels.begin() + 1, fused("fused_lat", 46.0, 10));
    ds.channels.push_back(fused("fused_roll", 1.0, 10));
    ds.channels.push_back(fused("altitude", 250.0, 10));
    state.loaded.session = std::move(ds);
    // a, fused_lat, fused_file, fused_roll, altitude
    PlotWindow live = testing::window_of_channels(*state.loaded.session, {0, 1, 3});
    live.y_layout = YLayoutSharedFixed{-100.0, 100.0};
    state.view.windows.push_back(std::move(live));
    state.view.tabs.push_back(new_panel_tab("live"));
    PanelTab parked = new_panel_tab("parked");
    parked.windows.push_back(testing::window_of_channels(*state.loaded.session, {4}));
    state.view.tabs.push_back(std::move(parked));
  }
};

TEST(FusionRun, NewChannelsReplaceTheComputedFusedOnesAndCurvesFollowByName) {
  FusedSession f;
  f.state.loaded.channel_changes.add(
      InstallFusedChannels{{fused("fused_roll", 5.0, 10), fused("fused_pitch", 2.0, 10)}});
  testing::apply_channel_step(f.state);

  const Dataset& ds = *f.state.loaded.session;
  EXPECT_EQ(names_of(ds),
            (std::vector<std::string>{"a", "fused_file", "altitude", "fused_roll", "fused_pitch"}));
  EXPECT_TRUE(ds.channels[3].is_virtual);
  // The live window keeps "a" and the new roll; the latitude, gone, takes its curve with it.
  const PlotWindow& live = f.state.view.windows[0];
  ASSERT_EQ(live.curves.size(), 2u);
  EXPECT_EQ(curve_name(f.state, live.curves[0]), "a");
  EXPECT_EQ(curve_name(f.state, live.curves[1]), "fused_roll");
  EXPECT_EQ(live.curves[1].full_max, 14.0);
  // Its fixed scale spans what it shows now (a = 0..9, roll 5..14).
  const auto* range = std::get_if<YLayoutSharedFixed>(&live.y_layout);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->min, 0.0);
  EXPECT_EQ(range->max, 14.0);
  // Another tab's curve keeps the altitude though its place moved.
  EXPECT_EQ(curve_name(f.state, f.state.view.tabs[1].windows[0].curves[0]), "altitude");
}

TEST(FusionRun, TheDocksRequestIsTakenOnceWithOrWithoutSomethingToRun) {
  struct Case {
    const char* what;
    bool session, settings, asked;
    bool runs;
  };
  const Case cases[] = {
      {"asked", true, true, true, true},
      {"not asked", true, true, false, false},
      {"no session", false, true, true, false},
      {"no settings", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FusedSession f;
    if (!c.session) f.state.loaded.session.reset();
    std::optional<FusionConfig> settings;
    if (c.settings) settings = FusionConfig{};
    FusionDockState dock{.open = true, .run_requested = c.asked};
    run_fusion(dock, settings, f.state.loaded);
    EXPECT_FALSE(dock.run_requested);
    EXPECT_EQ(f.state.loaded.channel_changes.requests.size(), c.runs ? 1u : 0u);
  }
}

// A session too short for any mode: the run leaves no fused channel of its own, and the
// file's "fused_" channel and the altitude stay as they were.
TEST(FusionRun, ARunWithNothingToComputeOnlyRemovesTheEarlierFusedChannels) {
  for (FusionMode mode :
       {FusionMode::Orientation, FusionMode::Navigation, FusionMode::MonoAntenna}) {
    FusedSession f;
    Dataset& ds = *f.state.loaded.session;
    ds.time.resize(1);
    for (Channel& ch : ds.channels) ch.values.resize(1);
    FusionConfig settings;
    settings.mode = mode;
    FusionDockState dock{.run_requested = true};
    run_fusion(dock, settings, f.state.loaded);
    testing::apply_channel_step(f.state);
    EXPECT_EQ(names_of(*f.state.loaded.session),
              (std::vector<std::string>{"a", "fused_file", "altitude"}));
    EXPECT_EQ(f.state.loaded.session->channels[2].values[0], 250.0);
  }
}

// A camera recording opened alone: its session's time base is only its two ends and its
// channels keep their own times, on which the mode runs.
TEST(FusionRun, ACameraSessionIsReadOnItsImusOwnTimes) {
  AppState state;
  Dataset ds;
  ds.time = Samples{0.0, 0.49};
  const SharedTime own = [] {
    Samples t(50);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = 0.01 * static_cast<double>(i);
    return SharedTime(std::move(t));
  }();
  const auto imu = [&](const char* name, double value) {
    Channel ch = fused(name, value, 50);
    std::fill(ch.values.begin(), ch.values.end(), value);
    ch.is_virtual = false;
    ch.time = own;
    return ch;
  };
  ds.channels = {imu("accl_x", 0.0), imu("accl_y", 0.0), imu("accl_z", -9.81), imu("gyro_z", 0.0)};
  state.loaded.session = std::move(ds);
  FusionConfig settings;
  settings.mode = FusionMode::Orientation;
  settings.ax = InputRef{"accl_x", 1.0};
  settings.ay = InputRef{"accl_y", 1.0};
  settings.az = InputRef{"accl_z", 1.0};
  settings.wz = InputRef{"gyro_z", 1.0};
  FusionDockState dock{.run_requested = true};
  run_fusion(dock, settings, state.loaded);
  testing::apply_channel_step(state);

  const Dataset& after = *state.loaded.session;
  ASSERT_EQ(after.channels.size(), 7u);
  for (std::size_t i = 4; i < 7; ++i) {
    const Channel& ch = after.channels[i];
    SCOPED_TRACE(ch.name);
    ASSERT_TRUE(ch.time);
    EXPECT_EQ(ch.time->size(), 50u);
    ASSERT_EQ(ch.values.size(), 50u);
    EXPECT_NEAR(ch.values[49], 0.0, 1e-9);  // level, at rest, facing north
  }
}

}  // namespace
}  // namespace vexo
