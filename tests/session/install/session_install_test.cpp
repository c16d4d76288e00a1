/*
 * Exercises how a session enters and leaves the application state: installing it, opening it from
 * a path, closing it, stopping its background job, undoing a failed install and building the state
 * at startup. Many tests fill an AppState with leftovers, run one step, then check what was
 * cleared and what survived. worked_on_state supplies the fullest set of leftovers, and
 * expect_nothing_derived_is_left checks the outcome that installing and closing share; its callers
 * add the points where the two differ. Tests that open a path run finish_opening before they look
 * at the result.
 */
#include "session/install/session_install.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <stdexcept>
#include <thread>

#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "base/thread_retirement.h"
#include "data/v3d_writer.h"
#include "i18n/i18n.h"
#include "plot_model/common/plot_window.h"
#include "session/install/session_guard.h"
#include "session/layout/layout_file.h"
#include "session/layout/window_refresh.h"
#include "session/loading/session_file_read.h"
#include "session/view/tabs.h"
#include "settings/prefs.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::small_session;
using testing::TempHome;

// Twenty fixes drifting north by 1e-5 degrees a sample at a constant longitude and 36 km/h. The
// whole drift is 0.00019 degrees, so a track starting at 45.5 stays well inside a one-degree box.
// The notes play the part of import warnings.
Dataset install_gps_session(double lat, double lng, std::vector<std::string> notes = {}) {
  Dataset ds = small_session(20, {"gps_lat", "gps_lng", "gps_speed_kmh"});
  for (std::size_t i = 0; i < 20; ++i) {
    ds.channels[0].values[i] = lat + 1e-5 * static_cast<double>(i);
    ds.channels[1].values[i] = lng;
    ds.channels[2].values[i] = 36.0;
  }
  ds.notes = std::move(notes);
  return ds;
}

// The limits come in the order south, north, west, east, and the points of a line are latitude
// then longitude. The finish line runs along the diagonal of the box and the single split along
// its southern edge.
Circuit install_box_circuit(std::string name, double s, double n, double w, double e) {
  Circuit c;
  c.name = std::move(name);
  c.bbox = {s, n, w, e};
  c.finish = Seg{{s, w}, {n, e}};
  c.splits = {Seg{{s, w}, {s, e}}};
  return c;
}

TEST(SessionInstall, RecognisedCircuitKeepsTheImportWarnings) {
  TempHome home;
  ScopedLang lang(Lang::En);
  AppState s;
  s.view.tabs.push_back(new_panel_tab("x"));
  // "Far" does not contain the track, while "First" and "Second" have the same box and both do, so
  // the library's order decides between them.
  s.analysis.circuits.circuits = {install_box_circuit("Far", 10, 11, 10, 11),
                                  install_box_circuit("First", 45, 46, 4, 5),
                                  install_box_circuit("Second", 45, 46, 4, 5)};
  install_session(s, install_gps_session(45.5, 4.5, {"2 rows skipped"}), std::nullopt);
  ASSERT_TRUE(s.status.status_note);
  // The recognised circuit is good news, but the note must still be flagged as a warning because
  // the import message is joined to it.
  EXPECT_TRUE(s.status.status_note->warning);
  EXPECT_EQ(s.status.status_note->text,
            "2 rows skipped · Circuit recognised: First (finish line and splits applied).");
  // Laps come before the circuit, and the circuit's lines are in force afterwards.
  EXPECT_EQ(s.loaded.sector_lines.size(), 1u);
  EXPECT_TRUE(s.analysis.lap_config.gate);
  // The distance was derived before anything else needed it.
  EXPECT_TRUE(find_channel_exact(*s.loaded.session, "distance"));
}

// The box spans -1 to 1 both ways and so contains the point (0, 0). Only a rule that refuses fixes
// at zero can keep this circuit from being recognised.
TEST(SessionInstall, NoCircuitForFixesAtZeroOrWithoutLibraryMatch) {
  TempHome home;
  AppState s;
  s.analysis.circuits.circuits = {install_box_circuit("Null island", -1, 1, -1, 1)};
  Dataset zero = install_gps_session(0.0, 0.0);
  // The helper adds its northward drift even to a start at zero, so the latitudes are flattened
  // here; the longitudes are already zero.
  for (double& v : zero.channels[0].values) v = 0.0;
  install_session(s, std::move(zero), std::nullopt);
  EXPECT_FALSE(s.status.status_note);
  EXPECT_TRUE(s.loaded.sector_lines.empty());
}

// Manual cuts belong to one recording and go with it, whereas the standing-start thresholds are a
// setting and must come through the install with their values.
TEST(SessionInstall, InstallResetsTabsAndDerivedStateButKeepsTheStandingStart) {
  TempHome home;
  AppState s;
  s.view.tabs = {new_panel_tab("A"), new_panel_tab("B")};
  s.view.active_tab = 1;
  s.view.renaming_tab = 1;  // the tab being renamed goes with the tabs
  s.view.rename_text = "B2";
  s.view.windows.push_back(PlotWindow{});
  s.status.error_text = "old";
  s.analysis.lap_config.manual = {3.0};
  s.analysis.lap_config.lap0 = Lap0Config{5.0, 20.0};
  s.loaded.alias_channels = {"gone"};
  install_session(s, small_session(10, {"a"}), std::nullopt);
  // An install starts again from a single tab, so the active index 1 would point past the end if
  // it were not brought back to 0.
  EXPECT_EQ(s.view.tabs.size(), 1u);
  EXPECT_EQ(s.view.active_tab, 0u);
  EXPECT_TRUE(s.view.windows.empty());
  EXPECT_FALSE(s.view.renaming_tab);
  EXPECT_TRUE(s.view.rename_text.empty());
  EXPECT_FALSE(s.status.error_text);
  EXPECT_TRUE(s.analysis.lap_config.manual.empty());
  ASSERT_TRUE(s.analysis.lap_config.lap0);
  EXPECT_EQ(s.analysis.lap_config.lap0->go_kmh, 20.0);
  EXPECT_TRUE(s.loaded.alias_channels.empty());
}

// Each alias tests one rule: a plain conversion, a target trimmed of its spaces whose first
// candidate is missing, a target the file already records, and an empty target. Only the first two
// may produce a channel.
TEST(SessionInstall, AliasesSkipExistingTargetsAndAreNotCarriedOver) {
  TempHome home;
  AppState s;
  s.analysis.aliases = {
      AliasConfig{"speed", {AliasCandidate{"v", 3.6, 0.0}}},
      AliasConfig{"  rpm  ", {AliasCandidate{"missing", 1, 0}, AliasCandidate{"engine", 1, 10}}},
      AliasConfig{"v", {AliasCandidate{"engine", 1, 0}}},  // already recorded
      AliasConfig{"", {AliasCandidate{"v", 1, 0}}}};
  install_session(s, small_session(5, {"v", "engine"}), std::nullopt);
  ASSERT_EQ(s.loaded.alias_channels, (std::vector<std::string>{"speed", "rpm"}));
  const auto speed = find_channel_exact(*s.loaded.session, "speed");
  ASSERT_TRUE(speed);
  // The result is the source value times the scale plus the offset. Sample 2 of "v" is 2, giving 2
  // * 3.6 = 7.2; sample 1 of "engine" is 2, giving 2 * 1 + 10 = 12 for "rpm".
  EXPECT_DOUBLE_EQ(s.loaded.session->channels[*speed].values[2], 2 * 3.6);
  EXPECT_DOUBLE_EQ(
      s.loaded.session->channels[*find_channel_exact(*s.loaded.session, "rpm")].values[1], 2 + 10);
  // This session has neither source channel, so an alias channel found here could only have come
  // over from the previous one.
  install_session(s, small_session(5, {"x"}), std::nullopt);
  EXPECT_FALSE(find_channel_exact(*s.loaded.session, "speed"));
  EXPECT_EQ(s.loaded.session->channels.size(), 1u);
}

// The manual cut and the minimum lap time come from the header. The header gives no standing
// start, and this absence must not erase the one already set.
TEST(SessionInstall, V3dHeaderLapsWinButKeepPreferencesLap0WhenAbsent) {
  TempHome home;
  AppState s;
  s.analysis.lap_config.lap0 = Lap0Config{3.0, 30.0};
  V3dHeaderExtras extras;
  extras.laps = LapConfig{{2.0}, std::nullopt, std::nullopt, 1.5, std::nullopt};
  install_session(s, small_session(50, {"a"}), extras);
  EXPECT_EQ(s.analysis.lap_config.manual, std::vector<double>{2.0});
  EXPECT_EQ(s.analysis.lap_config.min_lap_s, 1.5);
  ASSERT_TRUE(s.analysis.lap_config.lap0);
  EXPECT_EQ(s.analysis.lap_config.lap0->stop_kmh, 3.0);
  EXPECT_EQ(s.loaded.session_laps.size(), 2u);  // the cut at 2 s splits the 4.9 s session
}

// Every file holds the same bytes, which are no session, so the names alone make the difference.
// Letter case does not matter, but the extension must match in full: "run.v3dx" is refused.
TEST(OpenPath, ExtensionDecidesTheReaderAndAFailureKeepsTheSession) {
  TempHome home;
  const auto dir = home.path();
  for (const char* name : {"RUN.V3D", "run.v3d", "run.v3dx", "run"}) {
    std::filesystem::path p = dir / name;
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fputs("not a session", f);
    std::fclose(f);
  }
  EXPECT_TRUE(has_v3d_extension(dir / "RUN.V3D"));
  EXPECT_TRUE(has_v3d_extension(dir / "run.v3d"));
  EXPECT_FALSE(has_v3d_extension(dir / "run.v3dx"));
  EXPECT_FALSE(has_v3d_extension(dir / "run"));

  AppState s;
  // The tab, the session and the last file are set beforehand so that the failed opening has
  // something to damage.
  s.view.tabs.push_back(new_panel_tab("Kept"));
  s.loaded.session = small_session(3, {"a"}, "previous");
  s.prefs.user.last_file = "previous";
  open_path(s.opening, s.analysis.aliases, dir / "RUN.V3D");
  testing::finish_opening(s);
  // The error must appear without any of the replacement work having been done: tabs are reset by
  // an install, so the tab's old name shows that none took place.
  ASSERT_TRUE(s.status.error_text);
  EXPECT_EQ(s.loaded.session->source, "previous");
  EXPECT_EQ(*s.prefs.user.last_file, "previous");
  EXPECT_EQ(s.view.tabs[0].name, "Kept");
}

// Writes a real file and reads it back through the whole opening path. A successful opening also
// records the full path as the last file, both in the state and in the saved preferences.
TEST(OpenPath, AV3dFileInstallsAndBecomesTheLastFile) {
  TempHome home;
  const auto path = home.path() / "lap.v3d";
  Dataset ds = small_session(30, {"rpm", "speed"});
  ASSERT_TRUE(write_v3d_file(path, ds, LapConfig{}, {}));
  AppState s;
  s.view.tabs.push_back(new_panel_tab("x"));
  open_path(s.opening, s.analysis.aliases, path);
  testing::finish_opening(s);
  // On failure the message shows the error reported by the opening, if there is one.
  ASSERT_TRUE(s.loaded.session) << s.status.error_text.value_or("");
  EXPECT_FALSE(s.status.error_text);
  EXPECT_EQ(*s.prefs.user.last_file, path.string());
  EXPECT_TRUE(find_channel_exact(*s.loaded.session, "rpm"));
  // The preferences now remember it.
  EXPECT_EQ(load_prefs().user.last_file, path.string());
}

// Closing always drops the session and the last file; the flag decides only what happens to the
// tabs and windows.
TEST(CloseSession, KeepsOrResetsTheLayout) {
  TempHome home;
  for (bool reset : {false, true}) {
    AppState s;
    s.view.tabs = {new_panel_tab("A"), new_panel_tab("B")};
    install_session(s, small_session(10, {"a"}), std::nullopt);
    // The install above has cut the tabs down to one, so this makes two again, which is the count
    // a close without reset must keep.
    s.view.tabs.push_back(new_panel_tab("B"));
    s.view.windows.push_back(PlotWindow{});
    s.prefs.user.last_file = "x";
    close_session(s, reset);
    EXPECT_FALSE(s.loaded.session);
    EXPECT_FALSE(s.prefs.user.last_file);
    EXPECT_EQ(s.loaded.cursor_time, 0.0);
    if (reset) {
      EXPECT_EQ(s.view.tabs.size(), 1u);
      EXPECT_TRUE(s.view.windows.empty());
    } else {
      EXPECT_EQ(s.view.tabs.size(), 2u);
      // The kept window outlives its session, so building a frame context must still work with no
      // session loaded and yield no laps.
      ASSERT_EQ(s.view.windows.size(), 1u);
      EXPECT_TRUE(
          build_frame_context(s.loaded, s.compare, s.view, s.analysis, s.media).laps.empty());
    }
  }
}

// A state after a session was installed and worked on: everything a file leaves behind,
// and the settings that must outlive it.
AppState worked_on_state() {
  AppState s;
  install_session(s, small_session(50, {"v"}, "first"), std::nullopt);
  // The fields are filled by hand after the install, since installing would have cleared them. The
  // values need not agree with each other; they only have to differ from the empty state.
  LoadedSession& l = s.loaded;
  l.lap_view = small_session(5, {"v"}, "joined");
  l.joined_segments = {JoinSegment{1.0, 2.0, 0.0}};
  l.joined_total_s = 1.0;
  l.joined_laps = {Lap{2, 0.0, 1.0, false}};
  l.joined_sector_durations = {{0.5, 0.5}};
  l.selected_laps = {1};
  l.laps_edited = true;
  l.cursor_time = 3.5;
  l.file_meta.driver_name = "Ana";
  l.session_laps = {Lap{1, 0.0, 2.0, false}, Lap{2, 2.0, 4.9, false}};
  l.sector_times = {{1.0, 1.0}};
  l.session_laps_given = true;
  l.lap_speeds = {80.0, 90.0};
  l.lap_marks = {255};
  l.selected_lap = 1;
  l.reference_lap_pin = 0;
  l.split_mode = SplitMode{true, true, {1.5}};
  l.sector_lines = {Seg{{1, 1}, {2, 2}}};
  l.alias_channels = {"made"};
  s.compare.compare_mode = true;
  s.compare.compared_files.push_back(
      ComparedFile{.dataset = small_session(3, {"v"}), .display_name = "other", .laps = {Lap{}}});
  // The entry, the drag and the delta choice all refer to file 0 or entry 0 of the comparison, so
  // they would dangle if the lists were emptied without them.
  s.compare.compared_entries = {ComparedEntry{CompareFile{0}, 1, 0.5, {}}};
  s.compare.offset_drag_entry = 0;
  s.compare.delta_ref_mode = DeltaRefMode::Chosen;
  s.compare.delta_ref_choice = DeltaRefChoice{CompareFile{0}, 1};
  s.compare.compare_colour_counter = 3;
  s.compare.comparison_signature = "sig";
  s.jobs.elevation.values = {1.0, 2.0};
  s.view.central.focused_pane = PaneRef{kPanePlot, 4};
  s.view.maximized_pane = PaneRef{kPanePlot, 4};
  s.view.shared_x_range = XRange{1.0, 2.0};
  // Two bytes standing for a layout already written. An install must empty them, while a failed
  // install must bring both back.
  s.view.last_layout_bytes = {'{', '}'};
  s.view.arrangement = WindowArrangement::Floating;
  s.view.lap_strip_shown = false;
  s.analysis.lap_config.manual = {2.0};
  s.analysis.lap_config.lap0 = Lap0Config{4.0, 25.0};
  s.analysis.lap_order = 1;
  // An alias without candidates can make no channel, so it survives as a setting while the list of
  // alias channels ends up empty after the next install.
  s.analysis.aliases = {AliasConfig{"unused", {}}};
  s.analysis.vehicle.name = "GT";
  s.analysis.circuits.circuits = {install_box_circuit("Far", 10, 11, 10, 11)};
  s.dialogs.merge.open = true;
  s.dialogs.merge.entries.push_back(MergeEntry{.name = "a", .file_name = "a.csv"});
  s.dialogs.vehicle_open = true;
  s.channel_list.channel_search = "v";
  s.channel_list.pins["v"] = true;
  s.channel_list.glossary["v"] = "speed";
  s.prefs.user.vbo_utc_offset_h = 2.0;
  s.prefs.user.last_file = "first";
  s.status.error_text = "old error";
  return s;
}

// Holds only what installing and closing have in common. Manual cuts, alias channels, comparison
// mode, the merge window, the last file and the focused panes are treated differently by the two,
// so each caller checks those itself.
void expect_nothing_derived_is_left(const AppState& s) {
  const LoadedSession& l = s.loaded;
  EXPECT_FALSE(l.lap_view);
  EXPECT_TRUE(l.joined_segments.empty());
  EXPECT_EQ(l.joined_total_s, 0.0);
  EXPECT_TRUE(l.joined_laps.empty());
  EXPECT_TRUE(l.joined_sector_durations.empty());
  EXPECT_TRUE(l.selected_laps.empty());
  EXPECT_FALSE(l.laps_edited);
  EXPECT_TRUE(l.file_meta.driver_name.empty());
  EXPECT_TRUE(l.sector_times.empty());
  EXPECT_FALSE(l.session_laps_given);
  EXPECT_TRUE(l.lap_speeds.empty());
  EXPECT_TRUE(l.lap_marks.empty());
  EXPECT_FALSE(l.selected_lap);
  EXPECT_FALSE(l.reference_lap_pin);
  EXPECT_FALSE(l.split_mode.active);
  EXPECT_FALSE(l.split_mode.confirm_requested);
  EXPECT_TRUE(l.split_mode.pending_cuts.empty());
  EXPECT_TRUE(l.sector_lines.empty());
  EXPECT_TRUE(s.compare.compared_files.empty());
  EXPECT_TRUE(s.compare.compared_entries.empty());
  EXPECT_FALSE(s.compare.offset_drag_entry);
  EXPECT_EQ(s.compare.compare_colour_counter, 0u);
  EXPECT_TRUE(s.compare.comparison_signature.empty());
  EXPECT_FALSE(s.jobs.elevation.receiver);
  EXPECT_TRUE(s.jobs.elevation.values.empty());
  EXPECT_FALSE(s.status.error_text);
  // What the user chose outlives the file.
  EXPECT_EQ(s.compare.delta_ref_mode, DeltaRefMode::Chosen);
  // The choice is kept as a setting although the compared file it names has just been removed, so
  // code reading it must cope with an index that finds nothing.
  EXPECT_EQ(s.compare.delta_ref_choice, (DeltaRefChoice{CompareFile{0}, 1}));
  EXPECT_EQ(s.view.arrangement, WindowArrangement::Floating);
  EXPECT_FALSE(s.view.lap_strip_shown);
  EXPECT_EQ(s.analysis.lap_order, 1);
  ASSERT_TRUE(s.analysis.lap_config.lap0);
  EXPECT_EQ(s.analysis.lap_config.lap0->go_kmh, 25.0);
  EXPECT_EQ(s.analysis.vehicle.name, "GT");
  EXPECT_EQ(s.analysis.circuits.circuits.size(), 1u);
  EXPECT_EQ(s.dialogs.vehicle_open, true);
  EXPECT_EQ(s.channel_list.pins.count("v"), 1u);
  EXPECT_EQ(s.channel_list.glossary.count("v"), 1u);
  EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, 2.0);
}

// The new session has a channel "w" in place of "v" and ends sooner, so anything left from the
// first one would no longer fit it.
TEST(SessionInstall, ANewSessionLeavesNothingOfThePreviousOneButTheSettings) {
  TempHome home;
  AppState s = worked_on_state();
  install_session(s, small_session(10, {"w"}, "second"), std::nullopt);
  expect_nothing_derived_is_left(s);
  ASSERT_TRUE(s.loaded.session);
  EXPECT_EQ(s.loaded.session->source, "second");
  EXPECT_EQ(s.loaded.cursor_time, 0.0);
  // The laps are computed afresh. The old pair ran to 4.9 s, far beyond the ten samples of this
  // session.
  EXPECT_NE(s.loaded.session_laps,
            (std::vector<Lap>{Lap{1, 0.0, 2.0, false}, Lap{2, 2.0, 4.9, false}}));
  EXPECT_TRUE(s.loaded.alias_channels.empty());
  // Panes and the shared time range refer to the windows and the timeline of the old session, so
  // an install clears all three.
  EXPECT_FALSE(s.view.central.focused_pane);
  EXPECT_FALSE(s.view.maximized_pane);
  EXPECT_FALSE(s.view.shared_x_range);
  EXPECT_TRUE(s.view.last_layout_bytes.empty());  // the next frame writes the layout
  EXPECT_TRUE(s.analysis.lap_config.manual.empty());
  // Installing is not closing: the comparison stays on, the merge window and last file stay.
  EXPECT_TRUE(s.compare.compare_mode);
  EXPECT_TRUE(s.dialogs.merge.open);
  EXPECT_EQ(s.dialogs.merge.entries.size(), 1u);
  EXPECT_EQ(s.prefs.user.last_file, "first");
  EXPECT_EQ(s.channel_list.channel_search, "v");
  EXPECT_EQ(s.analysis.aliases.size(), 1u);
}

// Runs the close both ways on the same full state. Unlike an install, it also turns the comparison
// off, empties the merge window and forgets the last file and the channel search.
TEST(CloseSession, LeavesNothingOfTheSessionButTheSettings) {
  TempHome home;
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset);
    AppState s = worked_on_state();
    close_session(s, reset);
    expect_nothing_derived_is_left(s);
    EXPECT_FALSE(s.loaded.session);
    EXPECT_TRUE(s.loaded.session_laps.empty());
    EXPECT_EQ(s.loaded.cursor_time, 0.0);
    EXPECT_FALSE(s.compare.compare_mode);
    EXPECT_FALSE(s.dialogs.merge.open);
    EXPECT_TRUE(s.dialogs.merge.entries.empty());
    EXPECT_FALSE(s.media.video);
    EXPECT_FALSE(s.media.disjoint);
    EXPECT_FALSE(s.status.status_note);
    EXPECT_FALSE(s.prefs.user.last_file);
    EXPECT_TRUE(s.channel_list.channel_search.empty());
    // A close keeps the lap settings and the aliases with what they made; the layout it
    // leaves is written for the next install, and its text is the last written one.
    EXPECT_EQ(s.analysis.lap_config.manual, std::vector<double>{2.0});
    EXPECT_EQ(s.loaded.alias_channels, std::vector<std::string>{"made"});
    std::ifstream written(layout_file_path(), std::ios::binary);
    // The layout file on disk and the bytes remembered in the state must be identical after the
    // close, whichever form of close wrote them.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}),
              std::string(s.view.last_layout_bytes.begin(), s.view.last_layout_bytes.end()));
    EXPECT_EQ(s.view.shared_x_range.has_value(), true);
    // Focus and maximised pane make sense only while their windows exist, so they survive a close
    // that keeps the layout and go with a reset. The shared range above stays in both cases.
    EXPECT_EQ(s.view.central.focused_pane.has_value(), !reset);
    EXPECT_EQ(s.view.maximized_pane.has_value(), !reset);
  }
}

// The elevation job of the previous session would never end by itself: installing or closing
// stops it, and its retired worker ends and is joined.
TEST(SessionJobs, InstallAndCloseStopThePendingJob) {
  TempHome home;
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close);
    AppState s = worked_on_state();
    std::atomic<bool> started = false;
    std::atomic<bool> finished = false;
    // The job polls its stop token and has no other way out, so a close or an install that forgot
    // to request the stop would leave it running.
    s.jobs.elevation.receiver =
        start_job<ElevationResult>([&](std::stop_token stop) -> Result<ElevationResult> {
          // The test waits for this flag before going on, so the stop reaches a worker that is
          // already running and not one still to start.
          started = true;
          while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          finished = true;
          return ElevationResult{{1.0}};
        });
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (close) {
      close_session(s, false);
    } else {
      install_session(s, small_session(10, {"w"}), std::nullopt);
    }
    // The worker holds references to the two flags and writes one of them just before it returns.
    // Joining here makes the next check reliable and ends the worker before the flags go out of
    // scope.
    join_retired_threads();
    EXPECT_TRUE(finished);
    // The stopped job did return a value, but with its receiver gone that result must not reach
    // the new state.
    EXPECT_FALSE(s.jobs.elevation.receiver);
    EXPECT_TRUE(s.jobs.elevation.values.empty());
  }
}

// A step that returns leaves the status line untouched and gives true; one that throws gives false
// and replaces the text. "kept" therefore serves both as the starting text and as the mark of the
// successful case.
TEST(SessionGuard, AnExceptionBecomesTheStatusLineError) {
  ScopedLang lang(Lang::En);
  struct Case {
    const char* name;
    std::function<void()> step;
    std::optional<std::string> error;
  };
  // The oversized vector asks for more elements than a vector may hold, which raises
  // std::length_error and not std::bad_alloc, yet the user gets the same message. Throwing an int
  // checks that types outside std::exception are caught too, and "bad index" must not show in the
  // text.
  const Case cases[] = {
      {"returns", [] {}, "kept"},
      {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory."},
      {"size beyond memory", [] { std::vector<double>(std::size_t(-1) / 2); }, "Out of memory."},
      {"reader fault", [] { throw std::runtime_error("bad index"); }, "Unexpected error."},
      {"not an exception class", [] { throw 3; }, "Unexpected error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatusLine status{"kept", std::nullopt};
    EXPECT_EQ(run_guarded(status, c.step), c.error == "kept");
    EXPECT_EQ(status.error_text, c.error);
  }
}

// An install that fails once it has replaced most of the state (here after a whole real
// install) leaves the previous session, its derived state and its windows as they were.
TEST(SessionGuard, AFailedInstallPutsThePreviousSessionBack) {
  TempHome home;
  ScopedLang lang(Lang::Fr);
  AppState s = worked_on_state();
  s.view.tabs.push_back(new_panel_tab("Second"));
  // The window gets the id 7 so that the check after the failure recognises this very window, not
  // just a window count of one.
  s.view.windows.push_back(new_plot_window(7, "W", {}, YLayoutSharedAuto{}));
  s.view.active_tab = 1;
  s.view.map_counter = 3;
  // The whole view comes back, not a list of its fields.
  s.view.renaming_tab = 1;
  s.view.rename_text = "Second bis";
  s.view.layout_preset = LayoutPreset::Map;
  s.view.layout_save.failing = true;
  const bool installed =
      install_or_restore({s.loaded, s.compare, s.jobs, s.analysis, s.status, s.view}, [&] {
        // The whole install runs before the throw, which is the hardest case to undo: tabs, laps,
        // comparison and view have all been replaced by then.
        install_session(s, small_session(10, {"w"}, "second"), std::nullopt);
        throw std::bad_alloc();
      });
  EXPECT_FALSE(installed);
  // The status line is handed to the guard with the rest, but it must end up with the new failure,
  // not with the "old error" it held before.
  EXPECT_EQ(s.status.error_text, "Mémoire insuffisante.");
  ASSERT_TRUE(s.loaded.session);
  EXPECT_EQ(s.loaded.session->source, "first");
  ASSERT_TRUE(s.loaded.lap_view);
  EXPECT_EQ(s.loaded.cursor_time, 3.5);
  EXPECT_EQ(s.loaded.selected_lap, 1u);
  EXPECT_TRUE(s.loaded.split_mode.active);
  EXPECT_EQ(s.loaded.alias_channels, std::vector<std::string>{"made"});
  EXPECT_EQ(s.compare.compared_files.size(), 1u);
  EXPECT_EQ(s.compare.comparison_signature, "sig");
  EXPECT_EQ(s.jobs.elevation.values.size(), 2u);
  EXPECT_EQ(s.analysis.lap_config.manual, std::vector<double>{2.0});
  EXPECT_EQ(s.view.tabs.size(), 2u);
  EXPECT_EQ(s.view.active_tab, 1u);
  EXPECT_EQ(s.view.map_counter, 3u);
  ASSERT_EQ(s.view.windows.size(), 1u);
  EXPECT_EQ(s.view.windows[0].id, 7u);
  EXPECT_TRUE(s.view.maximized_pane);
  EXPECT_TRUE(s.view.shared_x_range);
  // The remembered layout bytes return together with the windows they describe; the install had
  // emptied them.
  EXPECT_EQ(s.view.last_layout_bytes.size(), 2u);
  EXPECT_EQ(s.view.renaming_tab, 1u);
  EXPECT_EQ(s.view.rename_text, "Second bis");
  EXPECT_EQ(s.view.layout_preset, LayoutPreset::Map);
  EXPECT_TRUE(s.view.layout_save.failing);
  EXPECT_EQ(s.view.arrangement, WindowArrangement::Floating);
  EXPECT_FALSE(s.view.lap_strip_shown);
  // The preferences are not among the parts handed to the guard, so this holds because installing
  // leaves the last file alone.
  EXPECT_EQ(s.prefs.user.last_file, "first");

  // The state stays usable: the next install goes through.
  install_session(s, small_session(10, {"w"}, "second"), std::nullopt);
  // The restored state accepts a normal install, which also clears the out-of-memory message.
  EXPECT_EQ(s.loaded.session->source, "second");
  EXPECT_FALSE(s.status.error_text);
}

TEST(NewAppState, StartsWithOneTabPlaceholderAliasesAndTheAboutChoice) {
  ScopedLang lang(Lang::Fr);  // the saved preferences switch it to English
  TempHome home;
  // The preferences must be on disk before the state is built, because new_app_state reads them
  // from there.
  Prefs prefs;
  prefs.user.hide_about_on_startup = true;
  prefs.user.lang = Lang::En;
  save_prefs(prefs);
  AppState s = new_app_state(std::nullopt, nullptr);
  ASSERT_EQ(s.view.tabs.size(), 1u);
  // The English name shows that the saved language was applied before the first tab was named;
  // under the French set above it would read differently.
  EXPECT_EQ(s.view.tabs[0].name, "Panel 1");
  EXPECT_FALSE(s.dialogs.about.open);
  EXPECT_EQ(s.analysis.aliases.size(), 4u);
  EXPECT_EQ(s.analysis.aliases[0].target, "gps_lat");
  EXPECT_EQ(s.view.arrangement, WindowArrangement::Tiles);
  EXPECT_EQ(s.analysis.track_georef.scale, 0.1);
  EXPECT_FALSE(s.loaded.session);
}

// Four starts in order of precedence: a given file beats the last file, the last file is used when
// none is given, a last file that has vanished is passed over silently, and a given file that is
// missing reports an error.
TEST(NewAppState, OpensTheStartupFileElseAnExistingLastFile) {
  TempHome home;
  const auto first = home.path() / "a.v3d";
  const auto second = home.path() / "b.v3d";
  ASSERT_TRUE(write_v3d_file(first, small_session(5, {"from_a"}), LapConfig{}, {}));
  ASSERT_TRUE(write_v3d_file(second, small_session(5, {"from_b"}), LapConfig{}, {}));
  Prefs prefs;
  prefs.user.last_file = first.string();
  save_prefs(prefs);
  {
    AppState s = new_app_state(second.string(), nullptr);
    testing::finish_opening(s);
    ASSERT_TRUE(s.loaded.session);
    EXPECT_TRUE(find_channel_exact(*s.loaded.session, "from_b"));
  }
  {
    // The preferences are saved again because the start above opened the second file, and a
    // successful opening records its path as the last file.
    save_prefs(prefs);
    AppState s = new_app_state(std::nullopt, nullptr);
    testing::finish_opening(s);
    ASSERT_TRUE(s.loaded.session);
    EXPECT_TRUE(find_channel_exact(*s.loaded.session, "from_a"));
  }
  {
    prefs.user.last_file = (home.path() / "gone.v3d").string();
    save_prefs(prefs);
    AppState s = new_app_state(std::nullopt, nullptr);
    testing::finish_opening(s);
    EXPECT_FALSE(s.loaded.session);
    // Nobody asked for this file during this start, so its absence is no error and the state
    // simply opens empty.
    EXPECT_FALSE(s.status.error_text);
  }
  {
    AppState s = new_app_state((home.path() / "missing.csv").string(), nullptr);
    testing::finish_opening(s);
    EXPECT_FALSE(s.loaded.session);
    // Here the file was named explicitly, so its absence has to be reported.
    EXPECT_TRUE(s.status.error_text);
  }
}

}  // namespace
}  // namespace vexo
