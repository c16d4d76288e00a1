// Open and save through scripted dialogs, in a private home folder: the open dialog's
// filters, a cancel that leaves the status line alone, a damaged file that keeps the loaded
// session, a save that reopens to the same channels without the alias-made ones, and the save
// of laps deleted by hand.
#include "app/commands/file_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/shell_test_support.h"
#include "app/ui/ui_state.h"
#include "data/v3d_reader.h"
#include "data/v3d_writer.h"
#include "data/video_telemetry.h"
#include "i18n/i18n.h"
#include "session/install/session_install.h"
#include "session/laps/laps.h"
#include "session/menus/file_dialog_requests.h"
#include "session/view/tabs.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::DialogKind;
using fw::testing::ScriptedFileDialogs;
namespace fs = std::filesystem;

struct FileCommandsFixture {
  ScopedLang lang{Lang::Fr};
  testing::TempHome home;
  AppState state;
  ScriptedFileDialogs* dialogs = nullptr;
  FileCommandsFixture() {
    auto d = std::make_unique<ScriptedFileDialogs>();
    dialogs = d.get();
    state.ui->file_dialogs = std::move(d);
    state.view.tabs.push_back(new_panel_tab("Panneau 1"));
  }
  void open() { open_file_dialog(dialogs, state.opening, state.analysis.aliases); }
  void save() { save_v3d_file(dialogs, state.loaded, state.analysis, state.status); }
  fs::path write_session(const std::string& name, const Dataset& ds) const {
    const fs::path path = home.path() / name;
    EXPECT_TRUE(write_v3d_file(path, ds, LapConfig{}, {}));
    return path;
  }
};

std::vector<std::string> names(const Dataset& ds) {
  std::vector<std::string> out;
  for (const Channel& ch : ds.channels) out.push_back(ch.name);
  return out;
}

TEST(OpenCommand, ShowsTheFormatFiltersAndOpensTheChosenFile) {
  FileCommandsFixture f;
  const fs::path path = f.write_session("run.V3D", testing::small_session(30, {"rpm", "throttle"}));
  f.dialogs->answer(path);
  f.open();
  testing::finish_opening(f.state);
  ASSERT_EQ(f.dialogs->asked().size(), 1u);
  EXPECT_EQ(f.dialogs->asked()[0].kind, DialogKind::Open);
  EXPECT_EQ(f.dialogs->asked()[0].filters, session_open_filters());
  ASSERT_TRUE(f.state.loaded.session);  // an upper-case extension still selects the V3D reader
  EXPECT_EQ(names(*f.state.loaded.session), (std::vector<std::string>{"rpm", "throttle"}));
}

TEST(OpenCommand, CancelAndDamagedFileKeepWhatIsShown) {
  FileCommandsFixture f;
  f.state.loaded.session = testing::small_session(10, {"kept"});
  f.state.status.error_text = "earlier error";
  f.dialogs->cancel();
  f.open();
  testing::finish_opening(f.state);
  EXPECT_EQ(f.state.status.error_text, "earlier error");

  const fs::path damaged = f.home.path() / "damaged.v3d";
  std::ofstream(damaged, std::ios::binary) << "V3D but not really";
  f.dialogs->answer(damaged);
  f.open();
  testing::finish_opening(f.state);
  ASSERT_TRUE(f.state.status.error_text);
  EXPECT_EQ(*f.state.status.error_text, "damaged.v3d : " + read_v3d_file(damaged).error());
  ASSERT_TRUE(f.state.loaded.session);
  EXPECT_EQ(names(*f.state.loaded.session), (std::vector<std::string>{"kept"}));
}

// A file cut short, as a failed copy leaves it, is named with what is wrong in plain words;
// a camera video, whose answer names it already, is not named a second time.
TEST(OpenCommand, AFailedOpenNamesTheFileOnce) {
  const struct {
    Lang lang;
    const char* file;
    const char* expected;  // empty: the camera video's own answer
  } cases[] = {
      {Lang::Fr, "essai.v3d",
       "essai.v3d : Fichier V3D incomplet : les données des canaux s'arrêtent avant la fin."},
      {Lang::En, "essai.v3d", "essai.v3d: Incomplete V3D file: the channel data stops short."},
      {Lang::Fr, "GX010042.MP4", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    FileCommandsFixture f;
    ScopedLang lang(c.lang);
    const fs::path path = f.write_session(c.file, testing::small_session(200, {"rpm"}));
    fs::resize_file(path, fs::file_size(path) - 40);
    f.dialogs->answer(path);
    f.open();
    testing::finish_opening(f.state);
    ASSERT_TRUE(f.state.status.error_text);
    const std::string& shown = *f.state.status.error_text;
    EXPECT_EQ(shown, *c.expected ? c.expected : opened_video_telemetry_error(path));
    EXPECT_EQ(shown.find(c.file), shown.rfind(c.file));
  }
}

TEST(SaveCommand, BareNameGetsTheExtensionAndReopensWithoutAliasChannels) {
  FileCommandsFixture f;
  f.state.analysis.aliases = {AliasConfig{"engine", {AliasCandidate{"rpm", 2.0, 0.0}}}};
  install_session(f.state, testing::small_session(40, {"rpm", "throttle"}, "/data/essai.ld"),
                  std::nullopt);
  ASSERT_EQ(names(*f.state.loaded.session),
            (std::vector<std::string>{"rpm", "throttle", "engine"}));
  f.state.status.error_text = "old";
  f.dialogs->answer(f.home.path() / "saved");
  f.save();
  ASSERT_EQ(f.dialogs->asked().size(), 1u);
  EXPECT_EQ(f.dialogs->asked()[0].default_name, "essai.v3d");
  EXPECT_FALSE(f.state.status.error_text);
  // The session in memory keeps its alias channel, in its place.
  EXPECT_EQ(names(*f.state.loaded.session),
            (std::vector<std::string>{"rpm", "throttle", "engine"}));

  const fs::path written = f.home.path() / "saved.v3d";
  auto read = read_v3d_file(written);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(names(read->dataset), (std::vector<std::string>{"rpm", "throttle"}));
  EXPECT_EQ(read->aliases, f.state.analysis.aliases);
  EXPECT_EQ(read->dataset.channels[0].values, f.state.loaded.session->channels[0].values);

  // Opened again, the alias rebuilds its channel, still known as made by the alias.
  open_path(f.state.opening, f.state.analysis.aliases, written);
  testing::finish_opening(f.state);
  ASSERT_TRUE(f.state.loaded.session);
  EXPECT_EQ(names(*f.state.loaded.session),
            (std::vector<std::string>{"rpm", "throttle", "engine"}));
  EXPECT_EQ(f.state.loaded.alias_channels, (std::vector<std::string>{"engine"}));
}

TEST(SaveCommand, NoSessionCancelAndWriteFailure) {
  FileCommandsFixture f;
  f.save();
  EXPECT_TRUE(f.dialogs->asked().empty());

  f.state.loaded.session = testing::small_session(10, {"rpm"}, "");
  f.state.status.error_text = "old";
  f.dialogs->cancel();
  f.save();
  EXPECT_EQ(f.dialogs->asked().back().default_name, "capture.v3d");
  EXPECT_EQ(f.state.status.error_text, "old");

  f.dialogs->answer(f.home.path() / "missing_folder" / "x.v3d");
  f.save();
  ASSERT_TRUE(f.state.status.error_text);
  EXPECT_NE(*f.state.status.error_text, "old");
  EXPECT_EQ(names(*f.state.loaded.session), (std::vector<std::string>{"rpm"}));
}

// 10 Hz from 0 to 50 s (whole seconds exact), cut into five laps of 10 s.
void install_five_laps(FileCommandsFixture& f) {
  Dataset ds = testing::small_session(501, {"rpm"}, "/data/five.ld");
  for (std::size_t i = 0; i < ds.time.size(); ++i) ds.time[i] = static_cast<double>(i) / 10.0;
  LapConfig laps;
  laps.manual = {10.0, 20.0, 30.0, 40.0};
  install_session(f.state, std::move(ds), V3dHeaderExtras{laps, {}});
  ASSERT_EQ(f.state.loaded.session_laps.size(), 5u);
}

// What the lap split window does when the user deletes laps: the others renumbered from 1.
void delete_laps(LoadedSession& loaded, const std::vector<std::size_t>& gone) {
  std::vector<Lap> kept;
  for (std::size_t i = 0; i < loaded.session_laps.size(); ++i) {
    if (std::find(gone.begin(), gone.end(), i) != gone.end()) continue;
    kept.push_back(loaded.session_laps[i]);
    kept.back().number = kept.size();
  }
  loaded.session_laps = std::move(kept);
  loaded.laps_edited = true;
}

TEST(SaveCommand, LapsDeletedByHandAreWrittenEndToEndWithACutAtEachJunction) {
  struct Case {
    const char* name;
    std::vector<std::size_t> deleted;
    std::size_t samples;
    std::vector<double> cuts;
  };
  const Case cases[] = {
      // Each lap keeps both its end samples, so the junctions hold two equal times.
      {"one lap of five", {1}, 4 * 101, {10.0, 20.0, 30.0}},
      {"all but one", {0, 1, 3, 4}, 101, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileCommandsFixture f;
    install_five_laps(f);
    delete_laps(f.state.loaded, c.deleted);
    const std::vector<Lap> remaining = f.state.loaded.session_laps;
    const fs::path path = f.home.path() / "kept.v3d";
    f.dialogs->answer(path);
    f.save();
    EXPECT_FALSE(f.state.status.error_text);
    // The session in memory is as it was.
    EXPECT_EQ(f.state.loaded.session->time.size(), 501u);
    EXPECT_EQ(f.state.loaded.session_laps, remaining);
    EXPECT_TRUE(f.state.loaded.laps_edited);

    auto read = read_v3d_file(path);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->dataset.time.size(), c.samples);
    EXPECT_EQ(read->dataset.time.front(), 0.0);
    EXPECT_NEAR(read->dataset.time.back(), 10.0 * static_cast<double>(remaining.size()), 1e-9);
    ASSERT_TRUE(read->laps);
    EXPECT_EQ(read->laps->manual, c.cuts);
    EXPECT_EQ(read->laps->min_lap_s, 0.0);
    EXPECT_FALSE(read->laps->gate);
    EXPECT_FALSE(read->laps->trigger);
    EXPECT_FALSE(read->laps->lap0);

    // Opened again, the file shows the remaining laps and nothing else.
    open_path(f.state.opening, f.state.analysis.aliases, path);
    testing::finish_opening(f.state);
    ASSERT_TRUE(f.state.loaded.session);
    if (remaining.size() > 1) {
      ASSERT_EQ(f.state.loaded.session_laps.size(), remaining.size());
      for (std::size_t i = 0; i < remaining.size(); ++i) {
        EXPECT_NEAR(f.state.loaded.session_laps[i].start, 10.0 * static_cast<double>(i), 1e-9);
      }
    } else {
      EXPECT_TRUE(f.state.loaded.session_laps.empty());  // one lap alone has no cut
    }
  }
}

TEST(SaveCommand, LapsRecomputedSinceTheDeletionWriteTheWholeSession) {
  FileCommandsFixture f;
  install_five_laps(f);
  delete_laps(f.state.loaded, {1});
  f.state.analysis.lap_config.manual = {25.0};
  recompute_laps(f.state.loaded, f.state.compare, f.state.view,
                 f.state.analysis.lap_config);  // new settings: the deletion is forgotten
  f.dialogs->answer(f.home.path() / "whole.v3d");
  f.save();
  auto read = read_v3d_file(f.home.path() / "whole.v3d");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->dataset.time.size(), 501u);
  ASSERT_TRUE(read->laps);
  EXPECT_EQ(read->laps->manual, std::vector<double>{25.0});
  EXPECT_EQ(read->laps->min_lap_s, 5.0);
}

}  // namespace
}  // namespace vexo
