// The session layer on its own: a file opened, read on a worker and installed as the program
// does it, with no window and no interface record.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "data/v3d_writer.h"
#include "session/install/session_install.h"
#include "session/install/session_open.h"
#include "session/layout/central_panes.h"
#include "session/layout/layout_apply.h"
#include "session/layout/layout_capture.h"
#include "session/layout/layout_file.h"
#include "session/map/map_window_records.h"
#include "session/map/maptiler_key_records.h"
#include "session/plots/plot_window_records.h"
#include "session/shell/app_state.h"
#include "session/shell/kind_state.h"
#include "session/video/engine_speed_records.h"
#include "session/video/view360_records.h"
#include "settings/layout_config_json.h"
#include "testing/scoped_env_var.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

// 50 samples at 10 Hz of a speed and an rpm channel.
Dataset speed_and_rpm() {
  Dataset ds;
  ds.source = "memory";
  for (std::size_t i = 0; i < 50; ++i) ds.time.push_back(static_cast<double>(i) * 0.1);
  for (const char* name : {"speed", "rpm"}) {
    Channel ch;
    ch.name = name;
    for (std::size_t i = 0; i < 50; ++i) ch.values.push_back(static_cast<double>(i % 17));
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

void finish_reading(AppState& state) {
  while (poll_session_open(state)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(SessionLayer, OpensAV3dWithItsLapsAndClosesIt) {
  TempDir home("vexo_session_home");
  testing::ScopedEnvVar home_var("HOME", home.path().c_str());
  testing::ScopedEnvVar profile_var("USERPROFILE", nullptr);
  ScopedLang lang(Lang::En);
  const std::filesystem::path file = home.path() / "run.v3d";
  const LapConfig cuts{.manual = {1.5, 3.0}, .min_lap_s = 1.0};
  ASSERT_TRUE(write_v3d_file(file, speed_and_rpm(), cuts, {}));
  // The automatic layout of an earlier run: two tabs, the second one active.
  LayoutConfig earlier;
  earlier.tabs = {TabConfig{.name = "Laps"}, TabConfig{.name = "Track"}};
  earlier.active_tab = 1;
  ASSERT_TRUE(write_layout_file(earlier, layout_file_path()));

  AppState state{WindowKinds{}};
  EXPECT_FALSE(state.ui);  // the session layer never makes the interface's record
  open_path(state.opening, state.analysis.aliases, file);
  finish_reading(state);

  ASSERT_FALSE(state.status.error_text) << *state.status.error_text;
  ASSERT_TRUE(state.loaded.session);
  const Dataset& session = *state.loaded.session;
  EXPECT_EQ(session.time.size(), 50u);
  ASSERT_GE(session.channels.size(), 2u);
  EXPECT_EQ(session.channels[0].name, "speed");
  EXPECT_EQ(session.channels[1].name, "rpm");
  EXPECT_EQ(state.prefs.user.last_file, file.string());
  // The file's cuts split its 4.9 s into three laps.
  EXPECT_EQ(state.analysis.lap_config.manual, (std::vector<double>{1.5, 3.0}));
  ASSERT_EQ(state.loaded.session_laps.size(), 3u);
  EXPECT_DOUBLE_EQ(state.loaded.session_laps[0].start, 0.0);
  EXPECT_DOUBLE_EQ(state.loaded.session_laps[1].start, 1.5);
  EXPECT_DOUBLE_EQ(state.loaded.session_laps[2].start, 3.0);
  EXPECT_DOUBLE_EQ(state.loaded.session_laps[2].end, 4.9);
  // The layout's tabs, its active one live in the view.
  ASSERT_EQ(state.view.tabs.size(), 2u);
  EXPECT_EQ(state.view.tabs[0].name, "Laps");
  EXPECT_EQ(state.view.tabs[1].name, "Track");
  EXPECT_EQ(state.view.active_tab, 1u);
  const std::uint64_t serial = state.loaded.serial;

  close_session(state, false);
  EXPECT_FALSE(state.loaded.session);
  EXPECT_TRUE(state.loaded.session_laps.empty());
  EXPECT_GT(state.loaded.serial, serial);  // jobs of the closed session no longer deliver
  // Closing keeps the arrangement for the next session unless asked to reset it.
  ASSERT_EQ(state.view.tabs.size(), 2u);
  EXPECT_EQ(state.view.tabs[1].name, "Track");
  close_session(state, true);
  ASSERT_EQ(state.view.tabs.size(), 1u);
  EXPECT_EQ(state.view.tabs[0].name, "Panel 1");
}

// The kinds' records alone, with no drawing: the session layer restores the plot windows, the
// map and the video views' arrangement from a layout and captures them back alike.
TEST(SessionLayer, RestoresEveryKindsRecordsFromALayoutWithoutAWindow) {
  ScopedLang lang(Lang::En);
  const auto state_with_records = [] {
    WindowKinds kinds;
    for (const WindowKind& k : {plot_window_records(), map_window_records(), view360_records(),
                                engine_speed_records(), maptiler_key_records()}) {
      EXPECT_TRUE(kinds.add(k));
    }
    AppState state{std::move(kinds)};
    Dataset ds = speed_and_rpm();
    for (const char* name : {"gps_lat", "gps_lng"}) {
      Channel ch;
      ch.name = name;
      for (std::size_t i = 0; i < ds.time.size(); ++i) ch.values.push_back(45.0 + 1e-4 * i);
      ds.channels.push_back(std::move(ch));
    }
    state.loaded.session = std::move(ds);
    return state;
  };
  LayoutConfig layout;
  TabConfig tab{.name = "Track"};
  tab.windows.push_back(
      WindowConfig{.title = "Speed", .curves = {CurveConfig{.channel = "speed"}}});
  tab.map_open = true;
  tab.map.map_rect = StoredRect{0.5f, 0.0f, 0.5f, 1.0f};
  layout.tabs = {tab};
  layout.mode = WindowArrangement::Floating;
  layout.analyseur_son = AnalyseurConfig{.open = true};

  AppState state = state_with_records();
  apply_layout(state, layout);
  ASSERT_EQ(state.view.windows.size(), 1u);
  EXPECT_EQ(state.view.windows[0].title, "Speed");
  ASSERT_TRUE(state.view.map_state);
  EXPECT_EQ(state.view.arrangement, WindowArrangement::Floating);
  EXPECT_TRUE(state.analysis.analyseur.open);
  const WindowKind* map = state.kinds.find(kPaneMap);
  ASSERT_TRUE(map && map->saved_place && map->title);
  EXPECT_EQ(map->saved_place(kind_reads(state), 0), tab.map.map_rect);
  EXPECT_EQ(map->title(kind_reads(state), 0), "GPS map");
  EXPECT_EQ(tab_panes(kind_reads(state)), (std::vector<PaneRef>{{kPanePlot, 0}, {kPaneMap, 0}}));

  const auto read = read_layout_document(write_layout_config_compact(capture_layout(state)));
  ASSERT_TRUE(read) << read.error();
  AppState again = state_with_records();
  apply_layout(again, *read);
  EXPECT_EQ(capture_layout(again), capture_layout(state));
  // The estimator's window closes through its kind, into what the next layout carries.
  KindState lent = kind_state(state);
  state.kinds.find(kPaneEngineSpeed)->close(lent, 0);
  EXPECT_FALSE(capture_layout(state).analyseur_son->open);
}

}  // namespace
}  // namespace vexo
