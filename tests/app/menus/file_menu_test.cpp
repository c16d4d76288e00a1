// The File menu in headless frames: each row's enable rule and effect, and that a command
// closes the menu while a dimmed row neither acts nor closes it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "VexoFramework/context.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/commands/command_run.h"
#include "app/menus/menu_bodies.h"
#include "app/menus_test_support.h"
#include "app/shell_test_support.h"
#include "app/ui/ui_state.h"
#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::DialogKind;
using fw::testing::HeadlessUi;
using fw::testing::ScriptedFileDialogs;
using testing::MenuHost;

struct FileMenuFixture {
  AppState state;
  ScriptedFileDialogs* dialogs = nullptr;
  FileMenuFixture(bool loaded) {
    auto d = std::make_unique<ScriptedFileDialogs>();
    dialogs = d.get();
    state.ui->file_dialogs = std::move(d);
    if (loaded) state.loaded.session = testing::small_session(20, {"rpm", "speed"});
    // A closed local port: the OpenF1 row's fetch fails quietly, never reaching the network.
    state.prefs.user.openf1_api_base = "http://127.0.0.1:9/v1";
    state.dialogs.close_session_dialog.reset_layout = true;  // the close row must clear it
  }
};

struct RowCase {
  const char* what;
  const char* icon;
  bool loaded;
  bool acts;  // enabled: acts and closes the menu; otherwise inert and left open
  std::function<bool(const FileMenuFixture&, HeadlessUi&)> effect;
};

bool asked(const FileMenuFixture& f, DialogKind kind) {
  return f.dialogs->asked().size() == 1 && f.dialogs->asked()[0].kind == kind;
}

TEST(FileMenu, EachRowFollowsItsEnableRuleAndEffect) {
  testing::TempHome home;
  ScopedLang lang(Lang::Fr);
  const RowCase cases[] = {
      {"open without session", "folder-open", false, true,
       [](auto& f, auto&) { return asked(f, DialogKind::Open); }},
      {"browse", "folder", false, true, [](auto& f, auto&) { return f.state.dialogs.browse.open; }},
      {"openf1", "download", true, true,
       [](auto& f, auto&) {
         return f.state.dialogs.openf1.open && f.state.dialogs.openf1.meetings_rx.has_value();
       }},
      {"merge", "merge", true, true, [](auto& f, auto&) { return f.state.dialogs.merge.open; }},
      {"merge without session", "merge", false, false,
       [](auto& f, auto&) { return !f.state.dialogs.merge.open; }},
      {"save without session", "save", false, false,
       [](auto& f, auto&) { return f.dialogs->asked().empty(); }},
      {"save", "save", true, true, [](auto& f, auto&) { return asked(f, DialogKind::Save); }},
      {"close without session", "x", false, false,
       [](auto& f, auto&) { return !f.state.dialogs.close_session_dialog.open; }},
      {"close opens the confirmation unticked", "x", true, true,
       [](auto& f, auto&) {
         return f.state.dialogs.close_session_dialog.open &&
                !f.state.dialogs.close_session_dialog.reset_layout;
       }},
      {"video import", "film", false, true,
       [](auto& f, auto&) { return asked(f, DialogKind::Open); }},
      {"quit", "log-out", false, true,
       [](auto&, HeadlessUi& ui) { return ui.fw().close_requested(); }},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessUi ui;
    FileMenuFixture f(c.loaded);
    MenuHost host([&] {
      run_command(f.state,
                  file_menu(testing::menu_state(f.state, f.state.loaded.session.has_value())));
    });
    ui.frames(2, host.frame());  // a new popup is measured, hidden, in its first frame
    ASSERT_TRUE(host.open());
    ui.click(testing::icon_centre(ui, c.icon), host.frame());
    ui.frame(host.frame());
    EXPECT_TRUE(c.effect(f, ui));
    EXPECT_EQ(host.open(), !c.acts);
  }
}

// The open row's dialog, as a user sees it in either language: a filter for every format,
// each extension the dispatcher reads, and a way to pick any other file.
TEST(FileMenu, OpenRowOffersEveryFormatAndAllFiles) {
  testing::TempHome home;
  struct Case {
    Lang lang;
    const char* every_format;
    const char* all_files;
  };
  const Case cases[] = {
      {Lang::Fr, "Données (CSV, PDS, MAT, ZIP, ZTX, LD, V3D)", "Tous les fichiers"},
      {Lang::En, "Data (CSV, PDS, MAT, ZIP, ZTX, LD, V3D)", "All files"},
  };
  for (const Case& c : cases) {
    ScopedLang lang(c.lang);
    HeadlessUi ui;
    FileMenuFixture f(false);
    MenuHost host([&] { run_command(f.state, file_menu(testing::menu_state(f.state, false))); });
    ui.frames(2, host.frame());
    ui.click(testing::icon_centre(ui, "folder-open"), host.frame());
    ASSERT_TRUE(asked(f, DialogKind::Open));
    const std::vector<fw::FileFilter>& filters = f.dialogs->asked()[0].filters;
    ASSERT_FALSE(filters.empty());
    EXPECT_EQ(filters.front(),
              (fw::FileFilter{c.every_format, {"csv", "pds", "mat", "zip", "ztx", "ld", "v3d"}}));
    EXPECT_EQ(filters.back(), (fw::FileFilter{c.all_files, {}}));
  }
}

// The camera import reads the chosen file, with or without a session.
TEST(FileMenu, VideoImportOpensTheChosenCameraFile) {
  testing::TempHome home;
  ScopedLang lang(Lang::Fr);
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded);
    HeadlessUi ui;
    FileMenuFixture f(loaded);
    f.dialogs->answer(VEXO_REALDATA_DIR "/vbo/thaabomb_sample.vbo");
    MenuHost host([&] { run_command(f.state, file_menu(testing::menu_state(f.state, loaded))); });
    ui.frames(2, host.frame());
    ui.click(testing::icon_centre(ui, "film"), host.frame());
    ui.frame(host.frame());
    EXPECT_FALSE(host.open());
    ASSERT_TRUE(asked(f, DialogKind::Open));
    EXPECT_EQ(f.dialogs->asked()[0].filters,
              (std::vector<fw::FileFilter>{
                  {"Vidéo GoPro / VBOX", {"360", "mp4", "mov", "lrv", "vbo", "avi"}}}));
    ASSERT_TRUE(f.state.status.status_note);
    EXPECT_TRUE(
        f.state.status.status_note->text.starts_with("« thaabomb_sample.vbo » : 10 canaux"));
    EXPECT_EQ(f.state.dialogs.merge.entries.size(), loaded ? 1u : 0u);
    EXPECT_TRUE(f.state.loaded.session);
  }
}

}  // namespace
}  // namespace vexo
