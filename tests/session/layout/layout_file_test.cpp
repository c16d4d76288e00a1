// The layout files: where the automatic one lives, reading and writing whole files, and the
// automatic save with its pacing, its retry after a failed write, its one message, the copy
// kept of a file that is no layout, and the MapTiler key kept in its own owner-only file.
#include "session/layout/layout_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/shell_test_support.h"
#include "base/atomic_file.h"
#include "base/platform.h"
#include "i18n/i18n.h"
#include "session/layout/layout_autosave.h"
#include "session/layout/layout_capture.h"
#include "session/layout/map_key_store.h"
#include "session/view/tabs.h"
#include "settings/layout_config_json.h"
#include "settings/settings_file_limit.h"
#include "testing/scoped_env_var.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

using testing::ScopedEnvVar;

// Binary mode returns the bytes unchanged, line endings included. A file that cannot be opened
// gives an empty string, so a caller that needs the file to exist has to check that separately.
std::string layout_file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// text can be read back on the next line.
void layout_file_put(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Sets several members away from a bare record so that a lost one shows after a round trip. The
// second tab name has an accent and double quotes, which JSON must escape, and active_tab 1 is a
// valid index because there are two tabs.
LayoutConfig layout_file_sample() {
  LayoutConfig layout;
  TabConfig engine;
  engine.name = "Moteur";
  TabConfig chassis;
  chassis.name = "Châssis \"avant\"";
  layout.tabs = {engine, chassis};
  layout.active_tab = 1;
  layout.mode = WindowArrangement::Floating;
  layout.lang = Lang::En;
  layout.pins = {"rpm", "speed"};
  return layout;
}

TEST(LayoutFilePath, ProfileThenHomeThenThePasswordDatabaseNeverTheWorkingFolder) {
  {
    // With both variables set, USERPROFILE wins. The braces limit each pair of overrides to its
    // own check.
    ScopedEnvVar profile("USERPROFILE", "/profiles/ana");
    ScopedEnvVar home("HOME", "/home/ana");
    EXPECT_EQ(layout_file_path(), fs::path("/profiles/ana/.vexo3d_viewer_layout.json"));
  }
  {
    ScopedEnvVar profile("USERPROFILE", nullptr);
    ScopedEnvVar home("HOME", "/home/ana");
    EXPECT_EQ(layout_file_path(), fs::path("/home/ana/.vexo3d_viewer_layout.json"));
  }
  // A null value takes the variable away. With neither variable left, the folder must come from
  // the password database.
  ScopedEnvVar profile("USERPROFILE", nullptr);
  ScopedEnvVar home("HOME", nullptr);
  const auto passwd_home = platform::password_home_dir();
  ASSERT_TRUE(passwd_home);
  EXPECT_EQ(layout_file_path(), *passwd_home / ".vexo3d_viewer_layout.json");
  // A relative result would depend on the folder the program was started from.
  EXPECT_TRUE(layout_file_path().is_absolute());
}

TEST(LayoutFile, WrittenPrettyAndReadBackInBothForms) {
  const TempDir dir("vexo_layout_rw");
  const LayoutConfig layout = layout_file_sample();
  ASSERT_TRUE(write_layout_file(layout, dir / "saved.json").ok());
  const std::string pretty = layout_file_text(dir / "saved.json");
  EXPECT_EQ(pretty, write_layout_config_pretty(layout));
  // A line break followed by a two-space indent tells the pretty form from the compact one, which
  // the reader must accept equally.
  EXPECT_NE(pretty.find("\n  \"tabs\""), std::string::npos);
  EXPECT_EQ(read_layout_file(dir / "saved.json"), layout);

  // White space after the document, here a mix of line ends, spaces and a tab, must not make the
  // file unreadable.
  layout_file_put(dir / "compact.json", write_layout_config_compact(layout) + "\n \t\r\n");
  EXPECT_EQ(read_layout_file(dir / "compact.json"), layout);
  // No temporary stays beside the written file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// A complete layout followed by anything but white space is refused, even when the rest is valid
// JSON such as a second object. The reader must not stop at the end of the first document.
TEST(LayoutFile, WhatIsNoLayoutReadsAsNothing) {
  const TempDir dir("vexo_layout_bad");
  const std::string valid = write_layout_config_compact(layout_file_sample());
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty.json", ""},
      {"trailing.json", valid + " x"},
      {"second.json", valid + "{}"},
      {"text.json", "not a layout at all"},
      {"array_of_numbers.json", "[1, 2, 3"},
  };
  for (const auto& c : cases) {
    layout_file_put(dir / c.name, c.text);
    EXPECT_FALSE(read_layout_file(dir / c.name)) << c.name;
  }
  // A path that cannot be read gives no value instead of an exception, since a throw would fail
  // the test.
  EXPECT_FALSE(read_layout_file(dir / "missing.json"));
  EXPECT_FALSE(read_layout_file(dir.path()));  // a folder
  EXPECT_FALSE(read_layout_file(fs::path()));
}

// The limit is inclusive: a file of exactly kSettingsFileLimitBytes is read, and one more byte
// makes it refused although its content is still a valid layout.
TEST(LayoutFile, AFileBeyondTheLimitIsNotReadEvenWhenValid) {
  const TempDir dir("vexo_layout_big");
  const std::string valid = write_layout_config_compact(layout_file_sample());
  const fs::path at_limit = dir / "at_limit.json";
  const fs::path beyond = dir / "beyond.json";
  {
    // Trailing white space keeps the document valid whatever its length.
    std::ofstream out(at_limit, std::ios::binary);
    // Pads up to the exact limit. The subtraction is unsigned, so the sample has to stay shorter
    // than the limit.
    out << valid << std::string(kSettingsFileLimitBytes - valid.size(), ' ');
  }
  // The stream above has gone out of scope, so its buffer is flushed and the file has its full
  // size before this read.
  EXPECT_TRUE(read_layout_file(at_limit));
  fs::copy_file(at_limit, beyond);
  // Append mode adds a single space to the copy, so the two files differ by one byte of size and
  // not in meaning.
  std::ofstream(beyond, std::ios::binary | std::ios::app) << ' ';
  EXPECT_FALSE(read_layout_file(beyond));
}

TEST(LayoutFile, AnInterruptedWriteKeepsThePreviousFileAndNeverCarriesTheKey) {
  const TempDir dir("vexo_layout_cut");
  const fs::path file = dir / "saved.json";
  LayoutConfig layout = layout_file_sample();
  ASSERT_TRUE(write_layout_file(layout, file).ok());
  const std::string before = layout_file_text(file);
  // Arms one failure, which the next atomic write consumes; the write after that works normally.
  fail_next_atomic_write_for_tests();
  // The extra tab makes the new text differ from the saved one, so an unchanged file proves that
  // the old content survived.
  layout.tabs.push_back(TabConfig{});
  EXPECT_FALSE(write_layout_file(layout, file).ok());
  EXPECT_EQ(layout_file_text(file), before);
  // One entry in the folder means that the failed write left no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  // Here the key is placed in the layout record itself, so it is the writer that must leave it
  // out, and not the capture.
  layout.maptiler_key = "LayoutFileSecretKey42";
  ASSERT_TRUE(write_layout_file(layout, file).ok());
  EXPECT_EQ(layout_file_text(file).find("LayoutFileSecretKey42"), std::string::npos);
}

// The core of the automatic save, driven frame by frame with its own clock.
struct LayoutAutosaveCore {
  // The folder is declared before the file path because members are initialised in declaration
  // order and the path is built from it.
  TempDir dir{"vexo_autosave_core"};
  fs::path file = dir / "auto.json";
  // The bytes of the last successful write, against which the next step decides whether anything
  // changed.
  std::vector<char> last;
  // Carries pacing and retry over from one step to the next, so a test must keep using the same
  // object for a whole sequence.
  LayoutSaveState save;

  // Time is an argument, so a test covers seconds without waiting. The bytes need not be a real
  // layout, since this level compares and writes them as they are. The failure reason is dropped
  // here; a test that needs it calls autosave_layout_bytes directly.
  AutosaveWrite step(std::string_view bytes, double now_s, bool held = false) {
    return autosave_layout_bytes(bytes, file, AutosaveFrame{now_s, held}, last, save).write;
  }
};

TEST(LayoutAutosave, WritesChangesOnlyAndPacesThemWhileThePointerIsHeld) {
  LayoutAutosaveCore core;
  EXPECT_EQ(core.step("{\"a\":1}", 0.0), AutosaveWrite::Written);
  EXPECT_EQ(core.step("{\"a\":1}", 0.01), AutosaveWrite::Unchanged);
  EXPECT_EQ(core.step("{\"a\":2}", 0.02), AutosaveWrite::Written);  // same frame as the change
  EXPECT_EQ(layout_file_text(core.file), "{\"a\":2}");

  // A drag: the first change goes out, the next ones at most every quarter second.
  EXPECT_EQ(core.step("{\"a\":3}", 1.0, true), AutosaveWrite::Written);
  // 1.1 and 1.2 are 0.1 s and 0.2 s after the write at 1.0, both under the quarter second, so the
  // changes wait.
  EXPECT_EQ(core.step("{\"a\":4}", 1.1, true), AutosaveWrite::Deferred);
  EXPECT_EQ(core.step("{\"a\":5}", 1.2, true), AutosaveWrite::Deferred);
  EXPECT_EQ(layout_file_text(core.file), "{\"a\":3}");
  // 0.26 s after the last write the pause is over. The bytes equal those of the previous step, yet
  // they still count as a change because the comparison is with the last written ones, {"a":3}.
  EXPECT_EQ(core.step("{\"a\":5}", 1.26, true), AutosaveWrite::Written);
  // The pause is counted from the write at 1.26, so 0.04 s later the next change waits again.
  EXPECT_EQ(core.step("{\"a\":6}", 1.3, true), AutosaveWrite::Deferred);
  // The release writes at once.
  EXPECT_EQ(core.step("{\"a\":6}", 1.31, false), AutosaveWrite::Written);
  EXPECT_EQ(layout_file_text(core.file), "{\"a\":6}");
  EXPECT_EQ(std::string(core.last.begin(), core.last.end()), "{\"a\":6}");
}

TEST(LayoutAutosave, AFailedWriteIsRetriedAtABoundedRateUntilItSucceeds) {
  LayoutAutosaveCore core;
  ASSERT_EQ(core.step("{\"a\":1}", 0.0), AutosaveWrite::Written);
  fail_next_atomic_write_for_tests();
  // Called directly instead of through step, because the reason of the failure is checked as well.
  const AutosaveOutcome failed = autosave_layout_bytes(
      "{\"a\":2}", core.file, AutosaveFrame{5.0, false}, core.last, core.save);
  EXPECT_EQ(failed.write, AutosaveWrite::Failed);
  EXPECT_FALSE(failed.reason.empty());
  EXPECT_EQ(std::string(core.last.begin(), core.last.end()), "{\"a\":1}");  // not counted
  EXPECT_EQ(layout_file_text(core.file), "{\"a\":1}");
  // The same layout is tried again, once a second, even though nothing changed.
  EXPECT_EQ(core.step("{\"a\":2}", 5.5), AutosaveWrite::Deferred);
  // Exactly one second after the failure at 5.0 is enough for a new try; the half second at 5.5
  // was not.
  EXPECT_EQ(core.step("{\"a\":2}", 6.0), AutosaveWrite::Written);
  EXPECT_EQ(layout_file_text(core.file), "{\"a\":2}");
  // Once it succeeded, changes go out in their own frame again.
  EXPECT_EQ(core.step("{\"a\":3}", 6.01), AutosaveWrite::Written);
}

TEST(LayoutAutosave, AFileThatIsNoLayoutIsKeptAsideOnceBeforeTheFirstOverwrite) {
  LayoutAutosaveCore core;
  layout_file_put(core.file, "{ hand-edited and broken");
  ASSERT_EQ(core.step("{\"a\":1}", 0.0), AutosaveWrite::Written);
  // Appending to the path keeps the old extension, so the copy of auto.json is auto.json.bak.
  fs::path backup = core.file;
  backup += ".bak";
  EXPECT_EQ(layout_file_text(backup), "{ hand-edited and broken");
  EXPECT_EQ(layout_file_text(core.file), "{\"a\":1}");
  // Later writes leave the kept copy alone.
  ASSERT_EQ(core.step("{\"a\":2}", 0.1), AutosaveWrite::Written);
  EXPECT_EQ(layout_file_text(backup), "{ hand-edited and broken");

  // A readable layout is simply replaced, and an empty file has nothing to keep.
  for (const std::string& before :
       {write_layout_config_compact(layout_file_sample()), std::string()}) {
    // Each pass needs a new core, because the check for a file worth keeping belongs to the first
    // overwrite and its outcome is remembered in the save state.
    LayoutAutosaveCore fresh;
    layout_file_put(fresh.file, before);
    ASSERT_EQ(fresh.step("{\"a\":1}", 0.0), AutosaveWrite::Written);
    fs::path fresh_backup = fresh.file;
    fresh_backup += ".bak";
    EXPECT_FALSE(fs::exists(fresh_backup)) << before;
  }
}

// The whole step on a state holding a session, with the places in a test folder.
struct LayoutAutosaveState {
  // Fixes the language, as the messages are compared with literal text. A test can switch it
  // through this member.
  ScopedLang lang{Lang::Fr};
  TempDir dir{"vexo_autosave_state"};
  // Both the layout file and the key folder lie inside the temporary folder, so the real settings
  // of the user running the tests are left alone.
  AutosavePlaces places{dir / "auto.json", dir / "config" / "vexoviewer"};
  AppState state;

  LayoutAutosaveState() {
    state.view.tabs.push_back(new_panel_tab("Panneau 1"));
    state.loaded.session = testing::small_session(20, {"rpm", "speed"});
  }
  // Runs one save step with the pointer released, so the pacing of a drag plays no part. The save
  // state, the last bytes and the status all live in the same AppState, which lets one frame see
  // the outcome of the frame before.
  void frame(double now_s) {
    autosave_layout_at(state, state.view.layout_save, state.view.last_layout_bytes, state.status,
                       places, AutosaveFrame{now_s, false});
  }
  fs::path key_file() const { return *places.key_folder / "maptiler_key"; }
};

TEST(LayoutAutosave, NothingIsSavedWithoutASessionAndTheFirstFrameAfterAnInstallWrites) {
  LayoutAutosaveState f;
  f.state.loaded.session.reset();
  f.frame(0.0);
  EXPECT_FALSE(fs::exists(f.places.layout_file));
  // No bytes may be recorded for a frame that wrote nothing; otherwise a later frame could take
  // its layout for one already saved.
  EXPECT_TRUE(f.state.view.last_layout_bytes.empty());

  f.state.loaded.session = testing::small_session(20, {"rpm"});
  f.frame(0.1);
  ASSERT_TRUE(fs::exists(f.places.layout_file));
  const std::string written = layout_file_text(f.places.layout_file);
  // The recorded bytes must match the file exactly, since they stand for its content in the next
  // comparison.
  EXPECT_EQ(written, std::string(f.state.view.last_layout_bytes.begin(),
                                 f.state.view.last_layout_bytes.end()));
  EXPECT_TRUE(read_layout_file(f.places.layout_file));
  // An install empties the bytes: the file is written again though it would not change.
  fs::remove(f.places.layout_file);
  f.frame(0.2);
  // The comparison uses the bytes in memory and not the file, so a removed file goes unnoticed
  // while the layout stays the same.
  EXPECT_FALSE(fs::exists(f.places.layout_file));
  // Empty bytes match no layout, which makes the next frame write.
  f.state.view.last_layout_bytes.clear();
  f.frame(0.3);
  EXPECT_EQ(layout_file_text(f.places.layout_file), written);
}

// The save writes again only the windows that changed; the file must still be the full text.
TEST(LayoutAutosave, AfterAChangeInOneWindowTheFileIsTheFullText) {
  LayoutAutosaveState f;
  f.state.view.tabs.push_back(new_panel_tab("Panneau 2"));
  const Dataset& ds = *f.state.loaded.session;
  // Odd ids go to the live windows and even ids to the parked tab: F1 and F3 are live, F2 and F4
  // are parked. Both sources of windows are thus covered.
  for (std::uint64_t id = 1; id <= 4; ++id) {
    std::vector<PlotCurve> curves = {new_plot_curve(0, {}, ds), new_plot_curve(1, {}, ds)};
    PlotWindow w =
        new_plot_window(id, "F" + std::to_string(id), std::move(curves), YLayoutSharedAuto{});
    (id % 2 ? f.state.view.windows : f.state.view.tabs[1].windows).push_back(std::move(w));
  }
  // Builds the expected text from scratch on every call, with no reuse of earlier pieces. The
  // automatic file uses the compact form, and the key is cleared because it is kept out of the
  // layout.
  const auto full_text = [&] {
    LayoutConfig layout = capture_layout(f.state);
    layout.maptiler_key.clear();
    return write_layout_config_compact(layout);
  };
  f.frame(0.0);
  const std::string first = layout_file_text(f.places.layout_file);
  ASSERT_EQ(first, full_text());

  // The changes touch a live window, then a parked one, then remove the first live window. The
  // removal moves F3 from index 1 to index 0, so text reused by position alone would belong to the
  // wrong window.
  const std::vector<void (*)(AppState&)> changes = {
      [](AppState& s) { s.view.windows[1].settings.xyz.xyz_connect = true; },
      [](AppState& s) { s.view.tabs[1].windows[0].curves[1].hidden = true; },
      [](AppState& s) { s.view.windows.erase(s.view.windows.begin()); },
  };
  double now_s = 1.0;
  std::string before = first;
  for (const auto change : changes) {
    change(f.state);
    f.frame(now_s += 1.0);
    const std::string text = layout_file_text(f.places.layout_file);
    // Makes sure the change reached the file at all, before the text is compared in full.
    EXPECT_NE(text, before);
    EXPECT_EQ(text, full_text());
    before = text;
  }
}

TEST(LayoutAutosave, AFailureIsReportedOnceUntilAWriteSucceedsAgain) {
  const struct {
    Lang lang;
    const char* prefix;
  } cases[] = {{Lang::Fr, "Disposition non enregistrée : "}, {Lang::En, "Layout not saved: "}};
  // Each language starts from a new state, because the mark that a failure was already reported is
  // carried from frame to frame.
  for (const auto& c : cases) {
    LayoutAutosaveState f;
    f.lang.set(c.lang);
    fail_next_atomic_write_for_tests();
    f.frame(0.0);
    ASSERT_TRUE(f.state.status.error_text);
    // The simulated failure is a full disk, so the message is the translated prefix followed by
    // the system text for ENOSPC.
    EXPECT_EQ(*f.state.status.error_text, std::string(c.prefix) + system_error_text(ENOSPC));
    EXPECT_TRUE(f.state.view.last_layout_bytes.empty());
    // Clearing the message lets the next check tell a new report from the old one.
    f.state.status.error_text.reset();
    fail_next_atomic_write_for_tests();
    // 1.5 s is past the one-second wait, so the write is really tried again and meets the second
    // armed failure instead of being deferred.
    f.frame(1.5);  // the retry fails too: no second message
    EXPECT_FALSE(f.state.status.error_text);
    f.frame(3.0);
    EXPECT_FALSE(f.state.status.error_text);
    ASSERT_TRUE(fs::exists(f.places.layout_file));
    // After a success, the next failure is told again.
    f.state.view.last_layout_bytes.clear();
    // With the bytes emptied the unchanged layout is due for writing again, so the next frame runs
    // into this failure.
    fail_next_atomic_write_for_tests();
    f.frame(3.1);
    EXPECT_TRUE(f.state.status.error_text);
  }
}

TEST(LayoutAutosave, TheKeyGoesToItsOwnerOnlyFileAndNeverIntoTheLayout) {
  LayoutAutosaveState f;
  const std::string key = "LayoutAutosaveKey7f3a";
  f.state.analysis.maptiler_key = key;
  f.frame(0.0);
  EXPECT_EQ(layout_file_text(f.key_file()), key);
  EXPECT_EQ(fs::status(f.key_file()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // The folder is closed to the group and to others too, so its key file cannot be reached through
  // it by them.
  EXPECT_EQ(fs::status(*f.places.key_folder).permissions() &
                (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
  const std::string layout = layout_file_text(f.places.layout_file);
  // Without this check the search below would also succeed on an empty or unreadable file.
  ASSERT_FALSE(layout.empty());
  EXPECT_EQ(layout.find(key), std::string::npos);
  // The bytes held in memory must be free of the key as well, since they are what is written and
  // compared.
  EXPECT_EQ(
      std::string(f.state.view.last_layout_bytes.begin(), f.state.view.last_layout_bytes.end())
          .find(key),
      std::string::npos);
  EXPECT_EQ(read_stored_map_key_in(*f.places.key_folder), key);

  // Unchanged, the key is not handed again: a file removed behind the program stays removed.
  fs::remove(f.key_file());
  f.frame(0.1);
  EXPECT_FALSE(fs::exists(f.key_file()));
  // A different value is what makes the key go to the store again; it also recreates the file
  // removed above.
  f.state.analysis.maptiler_key = "other";
  f.frame(0.2);
  EXPECT_EQ(layout_file_text(f.key_file()), "other");
  // An empty key removes the entry.
  f.state.analysis.maptiler_key.clear();
  f.frame(0.3);
  EXPECT_FALSE(fs::exists(f.key_file()));
  EXPECT_FALSE(read_stored_map_key_in(*f.places.key_folder));
}

TEST(LayoutAutosave, AKeyStoreFailureIsSilentAndTheKeyIsHandedAtItsNextChange) {
  LayoutAutosaveState f;
  // A plain file named config stands where a folder is needed, so config/vexoviewer cannot be
  // created and storing the key fails.
  layout_file_put(f.dir / "config", "a file where the folder should be");
  f.state.analysis.maptiler_key = "first";
  f.frame(0.0);
  EXPECT_FALSE(f.state.status.error_text);
  // The two saves are independent: the layout is written even though the key could not be.
  EXPECT_TRUE(fs::exists(f.places.layout_file));
  f.frame(0.1);  // not handed again while unchanged
  // The member records that the key was handed over, not that it was stored, which is why a failed
  // key is not tried again in every frame.
  EXPECT_EQ(f.state.view.layout_save.last_handed_map_key, "first");
  // The obstacle is gone now, but it takes the new key below to start another attempt.
  fs::remove(f.dir / "config");
  f.state.analysis.maptiler_key = "second";
  f.frame(0.2);
  EXPECT_EQ(read_stored_map_key_in(*f.places.key_folder), "second");
}

TEST(MapKeyStore, StoresReadsTrimsAndRemoves) {
  const TempDir dir("vexo_map_key");
  // Neither level of this folder exists yet, so the first real store has to create both.
  const fs::path folder = dir / "deep" / "vexoviewer";
  EXPECT_FALSE(read_stored_map_key_in(folder));
  EXPECT_TRUE(store_map_key_in(folder, "").ok());  // nothing to remove
  ASSERT_TRUE(store_map_key_in(folder, "abc123").ok());
  EXPECT_EQ(read_stored_map_key_in(folder), "abc123");
  // An existing file readable by others is replaced by an owner-only one.
  ::chmod((folder / "maptiler_key").c_str(), 0644);
  ASSERT_TRUE(store_map_key_in(folder, "def456").ok());
  EXPECT_EQ(fs::status(folder / "maptiler_key").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  // A key typed in an editor may bring spaces and a line end; reading trims them at both ends.
  layout_file_put(folder / "maptiler_key", "  typed-by-hand\r\n");
  EXPECT_EQ(read_stored_map_key_in(folder), "typed-by-hand");
  // A file holding nothing but white space counts as no key, the same as a missing file.
  layout_file_put(folder / "maptiler_key", " \n");
  EXPECT_FALSE(read_stored_map_key_in(folder));
  // Storing an empty key deletes the file instead of leaving an empty one.
  ASSERT_TRUE(store_map_key_in(folder, "").ok());
  EXPECT_FALSE(fs::exists(folder / "maptiler_key"));
}

TEST(MapKeyStore, FolderFollowsTheConfigurationFolder) {
  {
    ScopedEnvVar config("XDG_CONFIG_HOME", "/cfg/ana");
    EXPECT_EQ(map_key_folder(), fs::path("/cfg/ana/vexoviewer"));
  }
  {
    // A relative value is ignored, as the convention asks.
    ScopedEnvVar config("XDG_CONFIG_HOME", "relative/cfg");
    // HOME provides the fallback, with .config added, once the relative value has been passed
    // over.
    ScopedEnvVar home("HOME", "/home/ana");
    EXPECT_EQ(map_key_folder(), fs::path("/home/ana/.config/vexoviewer"));
  }
  // With both variables gone, the home folder comes from the password database, and .config is
  // added to it in the same way.
  ScopedEnvVar config("XDG_CONFIG_HOME", nullptr);
  ScopedEnvVar home("HOME", nullptr);
  const auto passwd_home = platform::password_home_dir();
  ASSERT_TRUE(passwd_home);
  EXPECT_EQ(map_key_folder(), *passwd_home / ".config" / "vexoviewer");
}

}  // namespace
}  // namespace vexo
