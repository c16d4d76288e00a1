// Open and save through scripted dialogs, in a private home folder: the open dialog's
// filters, a cancel that leaves the status line alone, a damaged file that keeps the loaded
// session, and a save that reopens to the same channels without the alias-made ones.
#include "app/file_commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/file_dialog_requests.h"
#include "app/session_install.h"
#include "app/tabs.h"
#include "data/v3d_reader.h"
#include "data/v3d_writer.h"
#include "shell_test_support.h"
#include "testing/scoped_lang.h"
#include "windows/i18n.h"

namespace vexo {
namespace {

using fw::testing::DialogKind;
using fw::testing::ScriptedFileDialogs;
namespace fs = std::filesystem;

// Each test gets its own home folder, state and scripted dialogs. A test queues an answer or a
// cancel first, then runs the command, then reads what was asked and what changed in the state.
// The home is declared before the state, so it is destroyed after it.
struct Fixture {
  ScopedLang lang{Lang::Fr};
  testing::TempHome home;
  AppState state;
  ScriptedFileDialogs* dialogs = nullptr;
  Fixture() {
    auto d = std::make_unique<ScriptedFileDialogs>();
    // The pointer is taken before the move, which leaves d empty. The state owns the dialogs from
    // then on, so this pointer holds only while state.file_dialogs keeps the same object.
    dialogs = d.get();
    state.file_dialogs = std::move(d);
    state.view.tabs.push_back(new_panel_tab("Panneau 1"));
  }
  fs::path write_session(const std::string& name, const Dataset& ds) const {
    const fs::path path = home.path() / name;
    // An ASSERT cannot be used in a function that returns a value, so a failed write is reported
    // here and the path is returned all the same.
    EXPECT_TRUE(write_v3d_file(path, ds, LapConfig{}, {}));
    return path;
  }
};

// Names come out in channel order, so the comparisons below check the order as well as the set.
std::vector<std::string> names(const Dataset& ds) {
  std::vector<std::string> out;
  for (const Channel& ch : ds.channels) out.push_back(ch.name);
  return out;
}

TEST(OpenCommand, ShowsTheFormatFiltersAndOpensTheChosenFile) {
  Fixture f;
  const fs::path path = f.write_session("run.V3D", testing::small_session(30, {"rpm", "throttle"}));
  f.dialogs->answer(path);
  open_file_dialog(f.state);
  ASSERT_EQ(f.dialogs->asked().size(), 1u);
  EXPECT_EQ(f.dialogs->asked()[0].kind, DialogKind::Open);
  EXPECT_EQ(f.dialogs->asked()[0].filters, session_open_filters());
  ASSERT_TRUE(f.state.loaded.session);  // an upper-case extension still selects the V3D reader
  EXPECT_EQ(names(*f.state.loaded.session), (std::vector<std::string>{"rpm", "throttle"}));
}

TEST(OpenCommand, CancelAndDamagedFileKeepWhatIsShown) {
  Fixture f;
  f.state.loaded.session = testing::small_session(10, {"kept"});
  // A message is already there, so the cancel is seen to neither clear nor replace it.
  f.state.status.error_text = "earlier error";
  f.dialogs->cancel();
  open_file_dialog(f.state);
  EXPECT_EQ(f.state.status.error_text, "earlier error");

  const fs::path damaged = f.home.path() / "damaged.v3d";
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the command reads it.
  std::ofstream(damaged, std::ios::binary) << "V3D but not really";
  f.dialogs->answer(damaged);
  open_file_dialog(f.state);
  ASSERT_TRUE(f.state.status.error_text);
  // The expected text comes from running the reader on the same file, so the test does not depend
  // on its wording.
  EXPECT_EQ(*f.state.status.error_text, read_v3d_file(damaged).error());
  ASSERT_TRUE(f.state.loaded.session);
  EXPECT_EQ(names(*f.state.loaded.session), (std::vector<std::string>{"kept"}));
}

TEST(SaveCommand, BareNameGetsTheExtensionAndReopensWithoutAliasChannels) {
  Fixture f;
  f.state.analysis.aliases = {AliasConfig{"engine", {AliasCandidate{"rpm", 2.0, 0.0}}}};
  // Installing runs the alias, which adds engine after the two channels given. The source path
  // also matters: the save dialog below proposes its name with the extension changed, essai.ld
  // giving essai.v3d.
  install_session(f.state, testing::small_session(40, {"rpm", "throttle"}, "/data/essai.ld"),
                  std::nullopt);
  ASSERT_EQ(names(*f.state.loaded.session),
            (std::vector<std::string>{"rpm", "throttle", "engine"}));
  f.state.status.error_text = "old";
  // The answer has no extension, yet the file is read back below as saved.v3d.
  f.dialogs->answer(f.home.path() / "saved");
  save_v3d_file(f.state);
  ASSERT_EQ(f.dialogs->asked().size(), 1u);
  EXPECT_EQ(f.dialogs->asked()[0].default_name, "essai.v3d");
  // The save succeeded, so the old message is gone, unlike after a cancel.
  EXPECT_FALSE(f.state.status.error_text);
  // The session in memory keeps its alias channel, in its place.
  EXPECT_EQ(names(*f.state.loaded.session),
            (std::vector<std::string>{"rpm", "throttle", "engine"}));

  const fs::path written = f.home.path() / "saved.v3d";
  auto read = read_v3d_file(written);
  ASSERT_TRUE(read) << read.error();
  // The file holds the two source channels and, apart from them, the alias definition, which is
  // what lets engine be rebuilt on opening.
  EXPECT_EQ(names(read->dataset), (std::vector<std::string>{"rpm", "throttle"}));
  EXPECT_EQ(read->aliases, f.state.analysis.aliases);
  EXPECT_EQ(read->dataset.channels[0].values, f.state.loaded.session->channels[0].values);

  // Opened again, the alias rebuilds its channel, still known as made by the alias.
  open_path(f.state, written);
  ASSERT_TRUE(f.state.loaded.session);
  EXPECT_EQ(names(*f.state.loaded.session),
            (std::vector<std::string>{"rpm", "throttle", "engine"}));
  EXPECT_EQ(f.state.loaded.alias_channels, (std::vector<std::string>{"engine"}));
}

TEST(SaveCommand, NoSessionCancelAndWriteFailure) {
  Fixture f;
  save_v3d_file(f.state);
  // With no session the command returns before asking for a file name.
  EXPECT_TRUE(f.dialogs->asked().empty());

  f.state.loaded.session = testing::small_session(10, {"rpm"}, "");
  f.state.status.error_text = "old";
  f.dialogs->cancel();
  save_v3d_file(f.state);
  EXPECT_EQ(f.dialogs->asked().back().default_name, "capture.v3d");
  EXPECT_EQ(f.state.status.error_text, "old");

  // This folder is never created, so the write fails after the dialog was answered.
  f.dialogs->answer(f.home.path() / "missing_folder" / "x.v3d");
  save_v3d_file(f.state);
  ASSERT_TRUE(f.state.status.error_text);
  // The status already held a message, so its presence alone would prove nothing; it must differ
  // from the old one.
  EXPECT_NE(*f.state.status.error_text, "old");
  EXPECT_EQ(names(*f.state.loaded.session), (std::vector<std::string>{"rpm"}));
}

TEST(SaveCommand, JoinedLapsAreWrittenWithTheirJunctionsAsCuts) {
  Fixture f;
  // The session has 50 samples and the joined view 20, so the size read back tells which of them
  // was written.
  f.state.loaded.session = testing::small_session(50, {"rpm"});
  f.state.loaded.lap_view = testing::small_session(20, {"rpm"});
  // The third number is where a piece starts on the joined time: the first lasts 2.0 - 1.0 = 1.0
  // s, so the second starts at 1.0, and its 0.5 s puts the third at 1.5. The cuts read back are
  // 1.0 and 1.5; the start at 0.0 is no junction.
  f.state.loaded.joined_segments = {{1.0, 2.0, 0.0}, {3.0, 3.5, 1.0}, {4.0, 4.4, 1.5}};
  f.state.dialogs.save_joined_laps = true;
  f.dialogs->answer(f.home.path() / "joined.v3d");
  save_v3d_file(f.state);
  auto read = read_v3d_file(f.home.path() / "joined.v3d");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->dataset.time.size(), 20u);
  ASSERT_TRUE(read->laps);
  EXPECT_EQ(read->laps->manual, (std::vector<double>{1.0, 1.5}));
  // The last piece lasts only 0.4 s, and a minimum of zero leaves room for laps that short.
  EXPECT_EQ(read->laps->min_lap_s, 0.0);
  EXPECT_FALSE(read->laps->gate);
}

}  // namespace
}  // namespace vexo
