/*
 * Drives installing, opening and closing a session directly on an AppState, with no frame drawn,
 * and checks the state left behind. The install tests first fill the state with what an install
 * reads (circuit library, aliases, lap settings) or must clear (tabs, windows, an old error), then
 * make the call. Sessions are built in memory or written as small V3D files for open_path and
 * new_app_state to read. A TempHome comes first in each test, because preferences are saved and
 * loaded along the way. The interface language outlives a test, so those that switch to English
 * put French back.
 */
#include "app/session_install.h"

#include <gtest/gtest.h>

#include "app/new_app_state.h"
#include "app/shell_test_support.h"
#include "app/tabs.h"
#include "data/v3d_writer.h"
#include "plot_window/plot_window.h"
#include "settings/prefs.h"
#include "windows/i18n.h"

namespace vexo {
namespace {

using testing::small_session;
using testing::TempHome;

// The latitude climbs 1e-5 degrees a sample, so the 20 fixes span 0.00019 degrees and a session
// started at 45.5 stays well inside a one-degree box.
Dataset gps_session(double lat, double lng, std::vector<std::string> notes = {}) {
  Dataset ds = small_session(20, {"gps_lat", "gps_lng", "gps_speed_kmh"});
  for (std::size_t i = 0; i < 20; ++i) {
    ds.channels[0].values[i] = lat + 1e-5 * static_cast<double>(i);
    ds.channels[1].values[i] = lng;
    ds.channels[2].values[i] = 36.0;
  }
  ds.notes = std::move(notes);
  return ds;
}

// Bounds come as south, north, west, east. The finish line is the box's diagonal and the single
// split its southern edge, so a recognised circuit brings a gate and exactly one sector line.
Circuit box_circuit(std::string name, double s, double n, double w, double e) {
  Circuit c;
  c.name = std::move(name);
  c.bbox = {s, n, w, e};
  c.finish = Seg{{s, w}, {n, e}};
  c.splits = {Seg{{s, w}, {s, e}}};
  return c;
}

TEST(SessionInstall, RecognisedCircuitKeepsTheImportWarnings) {
  TempHome home;
  set_language(Lang::En);
  AppState s;
  s.tabs.push_back(new_panel_tab("x"));
  // The fixes at 45.5, 4.5 lie outside the first box and inside both others, which are identical:
  // the earlier one in the library must win.
  s.circuits.circuits = {box_circuit("Far", 10, 11, 10, 11), box_circuit("First", 45, 46, 4, 5),
                         box_circuit("Second", 45, 46, 4, 5)};
  install_session(s, gps_session(45.5, 4.5, {"2 rows skipped"}), std::nullopt);
  ASSERT_TRUE(s.status_note);
  EXPECT_TRUE(s.status_note->warning);
  // The import's notes lead and the circuit's message is appended to them; the whole stays a
  // warning because rows were skipped.
  EXPECT_EQ(s.status_note->text,
            "2 rows skipped · Circuit recognised: First (finish line and splits applied).");
  // Laps come before the circuit, and the circuit's lines are in force afterwards.
  EXPECT_EQ(s.sector_lines.size(), 1u);
  EXPECT_TRUE(s.lap_config.gate);
  // The distance was derived before anything else needed it.
  EXPECT_TRUE(find_channel_exact(*s.session, "distance"));
  set_language(Lang::Fr);
}

TEST(SessionInstall, NoCircuitForFixesAtZeroOrWithoutLibraryMatch) {
  TempHome home;
  AppState s;
  s.circuits.circuits = {box_circuit("Null island", -1, 1, -1, 1)};
  Dataset zero = gps_session(0.0, 0.0);
  // Removes the drift gps_session adds, so that every fix is exactly 0, 0. The box around that
  // point contains them, yet zero fixes must not select a circuit.
  for (double& v : zero.channels[0].values) v = 0.0;
  install_session(s, std::move(zero), std::nullopt);
  EXPECT_FALSE(s.status_note);
  EXPECT_TRUE(s.sector_lines.empty());
}

TEST(SessionInstall, InstallResetsTabsAndDerivedStateButKeepsTheStandingStart) {
  TempHome home;
  AppState s;
  s.tabs = {new_panel_tab("A"), new_panel_tab("B")};
  // The second tab is active, and the install leaves one tab: an index kept at 1 would point past
  // the end.
  s.active_tab = 1;
  s.windows.push_back(PlotWindow{});
  s.error_text = "old";
  s.lap_config.manual = {3.0};
  // The standing start (stop at 5 km/h, go at 20) is a setting that outlives a session, unlike the
  // manual cut above, which is a time in the old one.
  s.lap_config.lap0 = Lap0Config{5.0, 20.0};
  s.alias_channels = {"gone"};
  install_session(s, small_session(10, {"a"}), std::nullopt);
  EXPECT_EQ(s.tabs.size(), 1u);
  EXPECT_EQ(s.active_tab, 0u);
  EXPECT_TRUE(s.windows.empty());
  EXPECT_FALSE(s.error_text);
  EXPECT_TRUE(s.lap_config.manual.empty());
  ASSERT_TRUE(s.lap_config.lap0);
  EXPECT_EQ(s.lap_config.lap0->go_kmh, 20.0);
  EXPECT_TRUE(s.alias_channels.empty());
}

TEST(SessionInstall, AliasesSkipExistingTargetsAndAreNotCarriedOver) {
  TempHome home;
  AppState s;
  // The target with spaces must be recorded as "rpm", its absent first candidate passed over for
  // "engine". The last two entries must add nothing: one target already exists, the other is
  // empty.
  s.aliases = {AliasConfig{"speed", {AliasCandidate{"v", 3.6, 0.0}}},
               AliasConfig{"  rpm  ", {AliasCandidate{"missing", 1, 0}, AliasCandidate{"engine", 1, 10}}},
               AliasConfig{"v", {AliasCandidate{"engine", 1, 0}}},  // already recorded
               AliasConfig{"", {AliasCandidate{"v", 1, 0}}}};
  install_session(s, small_session(5, {"v", "engine"}), std::nullopt);
  ASSERT_EQ(s.alias_channels, (std::vector<std::string>{"speed", "rpm"}));
  const auto speed = find_channel_exact(*s.session, "speed");
  ASSERT_TRUE(speed);
  // An alias value is the source times the scale, plus the offset: 2 * 3.6 = 7.2 here, and 2 * 1 +
  // 10 = 12 for rpm below.
  EXPECT_DOUBLE_EQ(s.session->channels[*speed].values[2], 2 * 3.6);
  EXPECT_DOUBLE_EQ(s.session->channels[*find_channel_exact(*s.session, "rpm")].values[1], 2 + 10);
  // The aliases stay configured, but this session has none of their sources, so no channel may be
  // made from them or left from the previous install.
  install_session(s, small_session(5, {"x"}), std::nullopt);
  EXPECT_FALSE(find_channel_exact(*s.session, "speed"));
  EXPECT_EQ(s.session->channels.size(), 1u);
}

TEST(SessionInstall, V3dHeaderLapsWinButKeepPreferencesLap0WhenAbsent) {
  TempHome home;
  AppState s;
  s.lap_config.lap0 = Lap0Config{3.0, 30.0};
  V3dHeaderExtras extras;
  // The header gives a manual cut and a 7 s minimum but no standing start, so that one value has
  // to come from the state.
  extras.laps = LapConfig{{2.0}, std::nullopt, std::nullopt, 7.0, std::nullopt};
  install_session(s, small_session(50, {"a"}), extras);
  EXPECT_EQ(s.lap_config.manual, std::vector<double>{2.0});
  EXPECT_EQ(s.lap_config.min_lap_s, 7.0);
  ASSERT_TRUE(s.lap_config.lap0);
  EXPECT_EQ(s.lap_config.lap0->stop_kmh, 3.0);
  // The laps last 2 s and 2.9 s: both are under the 7 s minimum, which does not remove laps cut by
  // hand.
  EXPECT_EQ(s.session_laps.size(), 2u);  // the cut at 2 s splits the 4.9 s session
}

TEST(OpenPath, ExtensionDecidesTheReaderAndAFailureKeepsTheSession) {
  TempHome home;
  const auto dir = home.path();
  for (const char* name : {"RUN.V3D", "run.v3d", "run.v3dx", "run"}) {
    std::filesystem::path p = dir / name;
    std::FILE* f = std::fopen(p.c_str(), "wb");
    // The files exist but hold no session, so the open below fails on the content and not on a
    // missing file.
    std::fputs("not a session", f);
    std::fclose(f);
  }
  EXPECT_TRUE(has_v3d_extension(dir / "RUN.V3D"));
  EXPECT_TRUE(has_v3d_extension(dir / "run.v3d"));
  EXPECT_FALSE(has_v3d_extension(dir / "run.v3dx"));
  EXPECT_FALSE(has_v3d_extension(dir / "run"));

  AppState s;
  s.tabs.push_back(new_panel_tab("Kept"));
  // Set directly rather than installed, so that the tab named "Kept" is still there to be checked
  // after the failed open.
  s.session = small_session(3, {"a"}, "previous");
  s.last_file = "previous";
  open_path(s, dir / "RUN.V3D");
  ASSERT_TRUE(s.error_text);
  EXPECT_EQ(s.session->source, "previous");
  EXPECT_EQ(*s.last_file, "previous");
  EXPECT_EQ(s.tabs[0].name, "Kept");
}

TEST(OpenPath, AV3dFileInstallsAndBecomesTheLastFile) {
  TempHome home;
  const auto path = home.path() / "lap.v3d";
  Dataset ds = small_session(30, {"rpm", "speed"});
  ASSERT_TRUE(write_v3d_file(path, ds, LapConfig{}, {}));
  AppState s;
  s.tabs.push_back(new_panel_tab("x"));
  // Nothing else here saves the preferences, so the last file read back from disk at the end was
  // stored by this call.
  open_path(s, path);
  ASSERT_TRUE(s.session) << s.error_text.value_or("");
  EXPECT_FALSE(s.error_text);
  EXPECT_EQ(*s.last_file, path.string());
  EXPECT_TRUE(find_channel_exact(*s.session, "rpm"));
  // The preferences now remember it.
  EXPECT_EQ(load_prefs().last_file, path.string());
}

TEST(CloseSession, KeepsOrResetsTheLayout) {
  TempHome home;
  for (bool reset : {false, true}) {
    AppState s;
    s.tabs = {new_panel_tab("A"), new_panel_tab("B")};
    install_session(s, small_session(10, {"a"}), std::nullopt);
    // The install cut the tabs down to one. Without a second tab, keeping and resetting the layout
    // would give the same count.
    s.tabs.push_back(new_panel_tab("B"));
    PlotWindow w;
    // A lap belongs to the session being closed: a window that is kept must still lose it.
    w.laps = {Lap{}};
    s.windows.push_back(w);
    s.last_file = "x";
    close_session(s, reset);
    EXPECT_FALSE(s.session);
    EXPECT_FALSE(s.last_file);
    EXPECT_EQ(s.cursor_time, 0.0);
    if (reset) {
      EXPECT_EQ(s.tabs.size(), 1u);
      EXPECT_TRUE(s.windows.empty());
    } else {
      EXPECT_EQ(s.tabs.size(), 2u);
      ASSERT_EQ(s.windows.size(), 1u);
      EXPECT_TRUE(s.windows[0].laps.empty());
    }
  }
}

TEST(NewAppState, StartsWithOneTabPlaceholderAliasesAndTheAboutChoice) {
  TempHome home;
  Prefs prefs;
  prefs.hide_about_on_startup = true;
  prefs.lang = Lang::En;
  // Saved before the state is made, because new_app_state takes the language and the About choice
  // from the stored preferences.
  save_prefs(prefs);
  AppState s = new_app_state(std::nullopt, nullptr);
  ASSERT_EQ(s.tabs.size(), 1u);
  EXPECT_EQ(s.tabs[0].name, "Panel 1");
  EXPECT_FALSE(s.about.open);
  EXPECT_EQ(s.aliases.size(), 4u);
  EXPECT_EQ(s.aliases[0].target, "gps_lat");
  EXPECT_EQ(s.arrangement, WindowArrangement::Tiles);
  EXPECT_EQ(s.track_georef.scale, 0.1);
  EXPECT_FALSE(s.session);
  set_language(Lang::Fr);
}

TEST(NewAppState, OpensTheStartupFileElseAnExistingLastFile) {
  TempHome home;
  const auto first = home.path() / "a.v3d";
  const auto second = home.path() / "b.v3d";
  // Each file has a channel named after it, which tells below which one was opened.
  ASSERT_TRUE(write_v3d_file(first, small_session(5, {"from_a"}), LapConfig{}, {}));
  ASSERT_TRUE(write_v3d_file(second, small_session(5, {"from_b"}), LapConfig{}, {}));
  Prefs prefs;
  prefs.last_file = first.string();
  save_prefs(prefs);
  {
    AppState s = new_app_state(second.string(), nullptr);
    ASSERT_TRUE(s.session);
    EXPECT_TRUE(find_channel_exact(*s.session, "from_b"));
  }
  {
    // Opening the second file above made it the remembered one, so the preferences must name the
    // first again.
    save_prefs(prefs);
    AppState s = new_app_state(std::nullopt, nullptr);
    ASSERT_TRUE(s.session);
    EXPECT_TRUE(find_channel_exact(*s.session, "from_a"));
  }
  {
    // A remembered file that has gone is passed over silently, whereas a missing file asked for at
    // startup, as in the next block, reports an error.
    prefs.last_file = (home.path() / "gone.v3d").string();
    save_prefs(prefs);
    AppState s = new_app_state(std::nullopt, nullptr);
    EXPECT_FALSE(s.session);
    EXPECT_FALSE(s.error_text);
  }
  {
    AppState s = new_app_state((home.path() / "missing.csv").string(), nullptr);
    EXPECT_FALSE(s.session);
    EXPECT_TRUE(s.error_text);
  }
}

}  // namespace
}  // namespace vexo
