// Whole frames of the main window, headless: start-up cases, tabs and their keys, the
// layout presets, split mode, the palette remap and the tiled central area.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/frame_lookup_support.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "app/ui/ui_state.h"
#include "base/read_cancelled.h"
#include "base/thread_retirement.h"
#include "data/v3d_writer.h"
#include "i18n/i18n.h"
#include "plot_model/common/plot_window.h"
#include "session/install/session_install.h"
#include "session/install/session_open.h"
#include "session/shell/prefs_store.h"
#include "session/view/tabs.h"
#include "settings/prefs.h"
#include "testing/golden_file.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::Key;
using fw::testing::HeadlessUi;

class AppFrame : public ::testing::Test {
 protected:
  ScopedLang lang_{Lang::Fr};

  AppState start(std::optional<std::string> file = std::nullopt) {
    return testing::started_app(std::move(file));
  }
  void run(AppState& s, int frames = 1) {
    ui.frames(frames, [&] { app_update(s); });
  }
  std::filesystem::path sample(std::size_t channels = 3) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < channels; ++i) names.push_back("ch" + std::to_string(i));
    const auto path = home.path() / "sample.v3d";
    EXPECT_TRUE(write_v3d_file(path, testing::small_session(200, names), LapConfig{}, {}));
    return path;
  }

  testing::TempHome home;
  HeadlessUi ui;
};

TEST_F(AppFrame, StartsEmptyWithThePanelsAndTheHint) {
  AppState s = start();
  run(s, 2);
  EXPECT_FALSE(s.loaded.session);
  const ImRect status = ui.window_rect("vexo_status_bar");
  EXPECT_NEAR(status.GetHeight(), 26.0f, 0.5f);
  EXPECT_NEAR(status.Max.y, 800.0f, 0.5f);
  EXPECT_GT(ui.window_rect("vexo_menu_bar").GetHeight(), 19.0f);
  EXPECT_NEAR(ui.window_rect("vexo_list_pane").GetWidth(), 220.0f, 0.5f);
  EXPECT_GT(ui.window_rect("tab_bar").GetHeight(), 19.0f);
  // The tab bar lies above the status bar, and the central panel fills what is left.
  EXPECT_LE(ui.window_rect("tab_bar").Max.y, status.Min.y + 0.5f);
  EXPECT_NEAR(ui.window_rect("vexo_central").Min.x, 220.0f, 0.5f);
}

TEST_F(AppFrame, OpensTheCommandLineFileAndShowsItOnTheFirstFrame) {
  AppState s = start(sample().string());
  ASSERT_TRUE(s.loaded.session);
  run(s, 2);
  EXPECT_FALSE(s.status.error_text);
  EXPECT_EQ(s.view.tabs.size(), 1u);
}

// A read that waits for the test's word: while it waits, frames must keep being drawn.
SessionFileReader held_reader(std::latch& go, Result<SessionFile> outcome) {
  return [&go, outcome = std::move(outcome)](const std::filesystem::path&, std::stop_token) {
    go.wait();
    return outcome;
  };
}

void run_until_opened(HeadlessUi& ui, AppState& s) {
  for (int i = 0; i < 2000 && s.opening.pending; ++i) {
    ui.frame([&] { app_update(s); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST_F(AppFrame, FramesAreDrawnWhileAFileIsReadAndTheNewestOpenIsInstalled) {
  std::latch first_go(1), second_go(1);
  AppState s = start();
  open_path_reading(s.opening, s.analysis.aliases, home.path() / "first.v3d",
                    held_reader(first_go, SessionFile{testing::small_session(10, {"a"}, "first")}));
  run(s, 2);
  EXPECT_FALSE(s.loaded.session);
  EXPECT_FALSE(testing::text_rects(ui, "Ouverture de first.v3d…").empty());

  // A second open replaces the first: the first read's session never arrives.
  open_path_reading(
      s.opening, s.analysis.aliases, home.path() / "second.v3d",
      held_reader(second_go, SessionFile{testing::small_session(10, {"b"}, "second")}));
  first_go.count_down();
  run(s, 3);
  EXPECT_FALSE(s.loaded.session);
  EXPECT_FALSE(testing::text_rects(ui, "Ouverture de second.v3d…").empty());
  second_go.count_down();
  run_until_opened(ui, s);
  ASSERT_TRUE(s.loaded.session);
  EXPECT_EQ(s.loaded.session->source, "second");
  EXPECT_EQ(s.prefs.user.last_file, (home.path() / "second.v3d").string());
  run(s);
  EXPECT_TRUE(testing::text_rects(ui, "Ouverture de").empty());

  // A failed read says why on the status line and keeps the session.
  std::latch fail_go(1);
  open_path_reading(s.opening, s.analysis.aliases, home.path() / "bad.v3d",
                    held_reader(fail_go, Err("lecture refusée")));
  fail_go.count_down();
  run_until_opened(ui, s);
  ASSERT_TRUE(s.loaded.session);
  EXPECT_EQ(s.loaded.session->source, "second");
  EXPECT_EQ(s.status.error_text, "bad.v3d : lecture refusée");
  EXPECT_EQ(s.prefs.user.last_file, (home.path() / "second.v3d").string());
}

// A long read, one piece a millisecond, that looks for a stop between pieces as the readers
// do; it lets the test know once it has begun.
constexpr int kPieces = 100'000;
SessionFileReader piece_reader(std::latch& begun, std::atomic<int>& pieces) {
  return [&](const std::filesystem::path&, std::stop_token stop) -> Result<SessionFile> {
    begun.count_down();
    for (; pieces < kPieces; ++pieces) {
      if (stop.stop_requested()) return read_cancelled();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return SessionFile{testing::small_session(10, {"a"}, "whole")};
  };
}

TEST_F(AppFrame, AQuitOrASecondOpenStopsAReadEarlyAndSaysNothing) {
  std::atomic<int> first_pieces{0}, last_pieces{0};
  std::latch first_begun(1), last_begun(1);
  {
    AppState s = start();
    open_path_reading(s.opening, s.analysis.aliases, home.path() / "big.csv",
                      piece_reader(first_begun, first_pieces));
    first_begun.wait();
    run(s);
    // The second open stops the first read; its cancelled end shows no error.
    open_path_reading(s.opening, s.analysis.aliases, home.path() / "bigger.csv",
                      piece_reader(last_begun, last_pieces));
    last_begun.wait();
    run(s);
    join_retired_threads();  // the replaced read has ended, early
    EXPECT_LT(first_pieces.load(), kPieces);
    EXPECT_TRUE(s.opening.pending);
    EXPECT_FALSE(s.status.error_text);
  }  // the program ends with the read under way
  EXPECT_LT(last_pieces.load(), kPieces);

  // A read that ends cancelled leaves the status line and the session as they were.
  AppState s = start();
  std::latch go(1);
  open_path_reading(s.opening, s.analysis.aliases, home.path() / "gone.csv",
                    held_reader(go, read_cancelled()));
  go.count_down();
  run_until_opened(ui, s);
  EXPECT_FALSE(s.status.error_text);
  EXPECT_FALSE(s.loaded.session);
}

std::size_t channels_named(const Dataset& ds, std::string_view name) {
  return static_cast<std::size_t>(std::count_if(ds.channels.begin(), ds.channels.end(),
                                                [&](const Channel& c) { return c.name == name; }));
}

// What the install derives from the samples (large pages, alias channels, distance) is done
// by the worker, in the install's order, before the frame gets the session.
TEST_F(AppFrame, AFileReadInTheBackgroundArrivesPreparedForItsInstall) {
  AppState s = start();
  s.analysis.aliases = {AliasConfig{"speed", {{"v", 3.6, 0.0}}}};
  std::latch go(1);
  open_path_reading(s.opening, s.analysis.aliases, home.path() / "run.v3d",
                    held_reader(go, SessionFile{testing::small_session(10, {"v"}, "run")}));
  go.count_down();
  std::optional<Result<SessionFile>> got;
  for (int i = 0; i < 2000 && !got; ++i) {
    got = s.opening.pending->job.try_receive().value;
    if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  s.opening.pending.reset();
  ASSERT_TRUE(got && got->ok());
  SessionFile& file = **got;
  ASSERT_TRUE(file.prepared);
  EXPECT_EQ(file.prepared->alias_channels, std::vector<std::string>{"speed"});
  const auto names = [](const Dataset& ds) {
    std::vector<std::string> out;
    for (const Channel& c : ds.channels) out.push_back(c.name);
    return out;
  };
  EXPECT_EQ(names(file.dataset), (std::vector<std::string>{"v", "speed", "distance"}));

  ASSERT_TRUE(install_session_file(s, std::move(file)));
  EXPECT_EQ(names(*s.loaded.session), (std::vector<std::string>{"v", "speed", "distance"}));
  EXPECT_EQ(s.loaded.alias_channels, std::vector<std::string>{"speed"});
}

// Aliases edited while the file is read: the install makes the channels again with them.
TEST_F(AppFrame, AliasesEditedDuringTheReadAreTheOnesApplied) {
  AppState s = start();
  s.analysis.aliases = {AliasConfig{"speed", {{"v", 1.0, 0.0}}}};
  std::latch go(1);
  Dataset ds = testing::small_session(10, {"v", "w"}, "run");
  for (double& x : ds.channels[1].values) x = 36.0;
  open_path_reading(s.opening, s.analysis.aliases, home.path() / "run.v3d",
                    held_reader(go, SessionFile{std::move(ds)}));
  s.analysis.aliases = {AliasConfig{"speed", {{"w", 1.0, 0.0}}}};
  go.count_down();
  run_until_opened(ui, s);
  ASSERT_TRUE(s.loaded.session);
  const Dataset& session = *s.loaded.session;
  EXPECT_EQ(channels_named(session, "speed"), 1u);
  EXPECT_EQ(channels_named(session, "distance"), 1u);
  const auto speed = find_channel_exact(session, "speed");
  ASSERT_TRUE(speed);
  EXPECT_EQ(session.channels[*speed].values, session.channels[1].values);
  // 36 km/h is 10 m/s.
  const Channel& distance = session.channels[*find_channel_exact(session, "distance")];
  const double span = session.time.back() - session.time.front();
  EXPECT_NEAR(distance.values.back(), 10.0 * span, 1e-9);
  EXPECT_EQ(s.loaded.alias_channels, std::vector<std::string>{"speed"});
}

// The merge's session copy and the spectral views' inputs are staged within one budget a
// frame: together they copy no more than it, and each still gets its whole copy.
TEST_F(AppFrame, TheFramesStagedCopiesShareOneBudget) {
  AppState s = start();
  constexpr std::size_t kSamples = 2'100'000;  // 16.8 MB a list: two budgets and more
  ASSERT_TRUE(install_session(s, testing::small_session(kSamples, {"a"}, "big"), std::nullopt));
  for (const auto& [id, kind] : {std::pair{1, PlotKind::Psd}, std::pair{2, PlotKind::Rainfall}}) {
    PlotWindow w = testing::window_of_channels(*s.loaded.session, {0});
    w.id = static_cast<std::uint64_t>(id);
    w.kind = kind;
    s.view.windows.push_back(std::move(w));
  }
  MergeEntry entry{.dataset = testing::small_session(10, {"b"}), .name = "cam"};
  s.dialogs.merge.entries.push_back(std::move(entry));
  s.jobs.merge.emplace(
      MergeJob{.progress = std::make_shared<std::atomic<double>>(0.0), .entries = 1});

  const auto copied = [](const PlotWindow& w) {
    if (w.kind == PlotKind::Psd)
      return !w.view_caches.psd_caches.empty() && !w.view_caches.psd_caches[0].staged.staging;
    return !w.view_caches.rain_caches.empty() && !w.view_caches.rain_caches[0].staged.staging;
  };
  bool merge_copied = false, psd_copied = false, rain_copied = false;
  int frames = 0;
  while (!(merge_copied && psd_copied && rain_copied) && frames < 200) {
    run(s);
    ++frames;
    if (s.jobs.merge && s.jobs.merge->job) {
      merge_copied = true;
      s.jobs.merge.reset();  // the merge itself is not under test: the session and views stay
    }
    ASSERT_EQ(s.view.windows.size(), 2u);
    psd_copied = psd_copied || copied(s.view.windows[0]);
    rain_copied = rain_copied || copied(s.view.windows[1]);
  }
  EXPECT_TRUE(merge_copied && psd_copied && rain_copied);
  // At least the session's time base and values for the merge, and the time stamps for each
  // view: no fewer frames than that many budgets.
  const std::size_t least = 4 * kSamples * sizeof(double);
  EXPECT_GE(static_cast<std::size_t>(frames), (least + kFrameCopyBytes - 1) / kFrameCopyBytes);
}

TEST_F(AppFrame, TheStartupFileIsReadWhileTheFirstFrameIsDrawn) {
  const auto path = sample();
  AppState s = new_app_state(path.string(), std::make_unique<fw::testing::ScriptedFileDialogs>());
  s.dialogs.about.open = false;
  // The read has only begun: the state comes back before the session is in.
  EXPECT_TRUE(s.opening.pending);
  run(s);
  run_until_opened(ui, s);
  ASSERT_TRUE(s.loaded.session);
  EXPECT_EQ(s.loaded.session->channels.front().name, "ch0");
}

TEST_F(AppFrame, StartsOnThePreferencesLastFileAndSurvivesAFailedOne) {
  Prefs prefs;
  prefs.user.last_file = sample().string();
  save_prefs(prefs);
  AppState s = start();
  ASSERT_TRUE(s.loaded.session);
  run(s);
  AppState bad = start((home.path() / "broken.v3d").string());
  EXPECT_FALSE(bad.loaded.session);
  ASSERT_TRUE(bad.status.error_text);
  run(bad, 2);  // the status bar shows it; nothing else happens
  EXPECT_TRUE(bad.status.error_text);
}

// Every preference the file keeps goes through the state untouched: the file the state
// writes back is the one it started from. The remembered last file is the state's again once
// it is open; one that is gone is forgotten at the next save.
TEST_F(AppFrame, ThePreferencesWrittenBackAreTheOnesReadAtStart) {
  // The golden preferences hold every member off its default.
  const auto no_layout = []() -> std::optional<LayoutPrefs> { return std::nullopt; };
  Prefs saved = load_prefs_from(testing::golden_path("prefs.json"), no_layout);
  ASSERT_EQ(saved.user.lang, Lang::En);
  saved.user.last_file = sample().string();
  save_prefs(saved);
  const std::string written = testing::file_bytes(prefs_file_path());
  {
    AppState s = start();
    ASSERT_TRUE(s.loaded.session);
    store_prefs(s);
    EXPECT_EQ(testing::file_bytes(prefs_file_path()), written);
  }

  std::filesystem::remove(sample());
  AppState gone = start();
  EXPECT_FALSE(gone.loaded.session);
  EXPECT_FALSE(gone.prefs.user.last_file);
  store_prefs(gone);
  Prefs forgotten = saved;
  forgotten.user.last_file.reset();
  save_prefs_to(home.path() / "expected.json", forgotten);
  EXPECT_EQ(testing::file_bytes(prefs_file_path()),
            testing::file_bytes(home.path() / "expected.json"));
}

TEST_F(AppFrame, AltDigitSwitchesTabsOnlyWhenTheyExist) {
  AppState s = start(sample().string());
  apply_tab_requests(s.view, TabRequests{.add_tab = true});
  apply_tab_requests(s.view, TabRequests{.add_tab = true});
  ASSERT_EQ(s.view.active_tab, 2u);
  ui.press(Key::Digit2, fw::kAlt);
  run(s);
  EXPECT_EQ(s.view.active_tab, 1u);
  ui.press(Key::Digit5, fw::kAlt);
  run(s);
  EXPECT_EQ(s.view.active_tab, 1u);
  ui.press(Key::Digit0, fw::kAlt);
  run(s);
  EXPECT_EQ(s.view.active_tab, 1u);
}

TEST_F(AppFrame, FunctionKeysSetThePresetAndSayIt) {
  lang_.set(Lang::En);
  AppState s = start(sample().string());
  s.prefs.user.lang = Lang::En;
  ui.press(Key::F9);
  run(s);
  EXPECT_EQ(s.view.layout_preset, LayoutPreset::Graphs);
  EXPECT_FALSE(s.view.maximized_pane);  // no window on the tab
  ASSERT_TRUE(s.status.status_note);
  EXPECT_EQ(s.status.status_note->text, "Layout: Graphs.");
  EXPECT_FALSE(s.status.status_note->warning);
  ui.press(Key::F10);
  run(s);
  EXPECT_EQ(s.view.layout_preset, LayoutPreset::Graphs);
  ui.press(Key::F5);
  run(s);
  EXPECT_EQ(s.view.layout_preset, LayoutPreset::Video);
}

TEST_F(AppFrame, SplitModeKeysPlaceCutsOnceAndEscapeClearsThem) {
  AppState s = start(sample().string());
  run(s);
  s.loaded.split_mode.active = true;
  s.loaded.cursor_time = 4.0;
  ui.press(Key::L);
  run(s);
  ui.press(Key::L);
  run(s);
  EXPECT_EQ(s.loaded.split_mode.pending_cuts, std::vector<double>{4.0});
  s.loaded.cursor_time = 2.0;
  ui.press(Key::L);
  run(s);
  EXPECT_EQ(s.loaded.split_mode.pending_cuts, (std::vector<double>{2.0, 4.0}));
  ui.press(Key::Escape);
  run(s);
  EXPECT_FALSE(s.loaded.split_mode.active);
  EXPECT_TRUE(s.loaded.split_mode.pending_cuts.empty());
}

TEST_F(AppFrame, CtrlKOpensTheCommandPaletteInItsFrameAndClosesIt) {
  AppState s = start();
  run(s);
  ui.press(Key::K, fw::command_modifier());
  run(s);
  EXPECT_TRUE(s.ui->command_palette.open);
  EXPECT_GT(ui.window_rect("vexo_command_palette").GetWidth(), 0.0f);
  run(s);
  EXPECT_TRUE(s.ui->command_palette.open);  // stays open without the shortcut
  ui.press(Key::K, fw::command_modifier());
  run(s);
  EXPECT_FALSE(s.ui->command_palette.open);
  EXPECT_EQ(ui.window_rect("vexo_command_palette").GetWidth(), 0.0f);
}

TEST_F(AppFrame, PaletteChangeRemapsPaletteColoursOnly) {
  AppState s = start(sample().string());
  s.prefs.user.appearance.theme = fw::Theme::Paper;
  run(s);  // records the palette
  const std::uint8_t before = fw::current_palette_index();
  const fw::Color third = fw::kPalettes[before].series[2];
  PlotWindow w;
  w.curves.resize(2);
  w.curves[0].color = CurveColor{third.r, third.g, third.b, third.a};
  w.curves[1].color = CurveColor{1, 2, 3, 255};
  s.view.windows.push_back(w);
  s.prefs.user.appearance.theme = fw::Theme::Night;
  run(s);
  const std::uint8_t after = fw::current_palette_index();
  ASSERT_NE(before, after);
  const fw::Color now = fw::kPalettes[after].series[2];
  EXPECT_EQ(s.view.windows[0].curves[0].color, (CurveColor{now.r, now.g, now.b, now.a}));
  EXPECT_EQ(s.view.windows[0].curves[1].color, (CurveColor{1, 2, 3, 255}));
}

TEST_F(AppFrame, TilesBuildOneGridAndRebuildWhenPanesChange) {
  AppState s = start(sample().string());
  for (std::uint64_t id : {1, 2, 3}) {
    PlotWindow w = new_plot_window(id, "W" + std::to_string(id), {}, YLayoutSharedAuto{});
    s.view.windows.push_back(std::move(w));
  }
  run(s, 2);
  PanelTab& tab = s.view.tabs[0];
  ASSERT_TRUE(tab.tile_tree);
  EXPECT_EQ(tab.pane_keys.size(), 3u);
  ASSERT_TRUE(s.view.central.focused_pane);
  EXPECT_EQ(s.view.central.focused_pane->id, 1u);
  ui.press(Key::Right, fw::kAlt);
  run(s);
  // The third tile spans the bottom row: its centre lies right of the first's, and nearest.
  EXPECT_EQ(s.view.central.focused_pane->id, 3u);
  ui.press(Key::Enter, fw::kAlt);
  run(s, 2);
  ASSERT_TRUE(s.view.maximized_pane);
  EXPECT_EQ(s.view.tabs[0].pane_keys.size(), 3u);  // the grid waits for the pane's return
  // Closing a window drops it from the tab in the same frame.
  s.view.maximized_pane.reset();
  s.view.windows[2].open = false;
  run(s, 2);
  EXPECT_EQ(s.view.windows.size(), 2u);
  EXPECT_EQ(s.view.tabs[0].pane_keys.size(), 2u);
}

// A pane shown alone and back finds the tiles as the user left them, split sizes and all.
TEST_F(AppFrame, LeavingTheMaximisedPaneKeepsTheDraggedSplits) {
  AppState s = start(sample().string());
  for (std::uint64_t id : {1, 2, 3})
    s.view.windows.push_back(new_plot_window(id, "W", {}, YLayoutSharedAuto{}));
  run(s, 2);
  PanelTab& tab = s.view.tabs[0];
  ASSERT_TRUE(tab.tile_tree && tab.tile_tree->root);
  fw::Container* root = tab.tile_tree->container(*tab.tile_tree->root);
  ASSERT_TRUE(root);
  ASSERT_EQ(root->row_shares.size(), 2u);
  root->row_shares = {0.3f, 0.7f};  // as a dragged separator leaves them
  run(s);
  const fw::TileTree dragged = *tab.tile_tree;
  ui.press(Key::Enter, fw::kAlt);
  run(s, 2);
  ASSERT_TRUE(s.view.maximized_pane);
  ui.press(Key::Enter, fw::kAlt);
  run(s, 2);
  EXPECT_FALSE(s.view.maximized_pane);
  ASSERT_TRUE(tab.tile_tree);
  EXPECT_TRUE(fw::same_arrangement(*tab.tile_tree, dragged));
}

TEST_F(AppFrame, FloatingArrangeInGridPlacesEveryWindow) {
  AppState s = start(sample().string());
  s.view.arrangement = WindowArrangement::Floating;
  for (std::uint64_t id : {1, 2, 3, 4, 5})
    s.view.windows.push_back(new_plot_window(id, "W", {}, YLayoutSharedAuto{}));
  run(s);
  s.view.central.arrange_grid_request = 1;
  run(s, 3);
  EXPECT_EQ(s.view.central.arrange_grid_request, 0u);
  for (const PlotWindow& w : s.view.windows) EXPECT_TRUE(w.current_rect);
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

TEST_F(AppFrame, CalibrationAskedByAWindowReachesTheChannelAndItsCurves) {
  AppState s = start(sample().string());
  s.view.windows.push_back(
      new_plot_window(1, "W", {new_plot_curve(1, {}, *s.loaded.session)}, YLayoutSharedAuto{}));
  run(s);
  const double before = s.view.windows[0].curves[0].full_max;
  s.view.windows[0].pending_calibration = CalibrationRequest{1, ChannelCal{2.0, 0.0, "x"}};
  s.view.windows.push_back(PlotWindow{});
  s.view.windows[1].pending_calibration = CalibrationRequest{999, ChannelCal{}};  // ignored
  run(s);
  ASSERT_TRUE(s.loaded.session->channels[1].cal);
  EXPECT_EQ(s.loaded.session->channels[1].cal->scale, 2.0);
  EXPECT_FALSE(s.view.windows[0].pending_calibration);
  EXPECT_DOUBLE_EQ(s.view.windows[0].curves[0].full_max, 2.0 * before);
}

}  // namespace
}  // namespace vexo
