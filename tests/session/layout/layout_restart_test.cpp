// The working layout across a restart, in whole headless frames: a session is opened, its
// tabs and windows arranged, the frames save the automatic layout file in a private home
// folder, and a new program state opening the same session finds the same arrangement. Also
// the Display menu's save and load of a layout file through scripted dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "VexoFramework/color.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/commands/command_run.h"
#include "app/frame_lookup_support.h"
#include "app/layout/layout_file_commands.h"
#include "app/menus/menu_bodies.h"
#include "app/menus_test_support.h"
#include "app/restart_home_support.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "data/v3d_writer.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "session/install/session_install.h"
#include "session/layout/layout_capture.h"
#include "session/layout/layout_file.h"
#include "session/view/tabs.h"
#include "testing/scoped_env_var.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using fw::testing::DialogKind;
using fw::testing::HeadlessUi;
using fw::testing::ScriptedFileDialogs;

std::string layout_restart_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LayoutRestart : public testing::RestartHome {
 protected:
  AppState start() { return RestartHome::start(sample_.string()); }
  // Two tabs, the first renamed, the second active with a window of two curves.
  void arrange(AppState& s) {
    s.view.tabs[0].name = "Moteur";
    apply_tab_requests(s.view, TabRequests{.add_tab = true});
    PlotWindow window = testing::window_of_channels(*s.loaded.session, {0, 1});
    window.id = s.view.next_window_id++;
    window.title = "Régime et vitesse";
    s.view.windows.push_back(std::move(window));
  }
};

TEST_F(LayoutRestart, TheArrangementComesBackAfterARestart) {
  {
    AppState s = start();
    ASSERT_TRUE(s.loaded.session);
    run(s, 2);
    ASSERT_TRUE(fs::exists(auto_file()));  // the first frame after the install writes
    arrange(s);
    run(s);
    const std::string saved = layout_restart_text(auto_file());
    EXPECT_NE(saved.find("Moteur"), std::string::npos);
    EXPECT_EQ(saved, std::string(s.view.last_layout_bytes.begin(), s.view.last_layout_bytes.end()));
    EXPECT_FALSE(s.status.error_text);
  }
  AppState again = start();
  ASSERT_TRUE(again.loaded.session);
  run(again);
  ASSERT_EQ(again.view.tabs.size(), 2u);
  EXPECT_EQ(again.view.tabs[0].name, "Moteur");
  EXPECT_EQ(again.view.active_tab, 1u);
  ASSERT_EQ(again.view.windows.size(), 1u);
  EXPECT_EQ(again.view.windows[0].title, "Régime et vitesse");
  ASSERT_EQ(again.view.windows[0].curves.size(), 2u);
  const Dataset& session = *again.loaded.session;
  EXPECT_EQ(session.channels[again.view.windows[0].curves[0].channel].name, "rpm");
  EXPECT_EQ(session.channels[again.view.windows[0].curves[1].channel].name, "speed");
}

TEST_F(LayoutRestart, WhileTheMouseIsHeldTheFileIsWrittenAFewTimesASecondAndOnRelease) {
  AppState s = start();
  run(s, 2);
  // The pointer held away from every window, as in a drag that changes the layout each frame.
  ui_.mouse_move({5, 790});
  ui_.mouse_down(0);
  run(s);
  int writes = 0;
  std::string last_seen = layout_restart_text(auto_file());
  for (int i = 0; i < 30; ++i) {  // half a second at 60 frames a second
    s.view.tabs[0].name = "Tour " + std::to_string(i);
    run(s);
    const std::string now = layout_restart_text(auto_file());
    if (now != last_seen) ++writes;
    last_seen = now;
  }
  EXPECT_GE(writes, 1);
  EXPECT_LE(writes, 3);
  EXPECT_EQ(last_seen.find("Tour 29"), std::string::npos);
  ui_.mouse_up(0);
  run(s);
  EXPECT_NE(layout_restart_text(auto_file()).find("Tour 29"), std::string::npos);
}

TEST_F(LayoutRestart, DisplayMenuSavesALayoutAndLoadsItBack) {
  AppState s = start();
  run(s);
  arrange(s);
  const LayoutConfig arranged = capture_layout(s);
  const fs::path chosen = home_.path() / "mine.json";
  dialogs_->answer(chosen);
  testing::MenuHost save_host(
      [&] { run_command(s, display_menu(testing::menu_state(s, true), s.prefs.user.appearance)); });
  ui_.frames(2, save_host.frame());
  ui_.click(testing::icon_centre(ui_, "save"), save_host.frame());
  ui_.frame(save_host.frame());
  ASSERT_EQ(dialogs_->asked().size(), 1u);
  EXPECT_EQ(dialogs_->asked()[0].kind, DialogKind::Save);
  EXPECT_EQ(dialogs_->asked()[0].filters, (std::vector<fw::FileFilter>{{"JSON", {"json"}}}));
  EXPECT_EQ(dialogs_->asked()[0].default_extension, "json");
  EXPECT_EQ(dialogs_->asked()[0].default_name, "vexo3d_layout.json");
  EXPECT_FALSE(save_host.open());
  EXPECT_EQ(read_layout_file(chosen), arranged);
  EXPECT_NE(layout_restart_text(chosen).find("\n  "), std::string::npos);  // pretty

  // Back to one tab, then the saved file loads the arrangement again.
  reset_to_single_tab(s.view);
  dialogs_->answer(chosen);
  testing::MenuHost load_host(
      [&] { run_command(s, display_menu(testing::menu_state(s, true), s.prefs.user.appearance)); });
  ui_.frames(2, load_host.frame());
  ui_.click(testing::icon_centre(ui_, "folder-open"), load_host.frame());
  ui_.frame(load_host.frame());
  ASSERT_EQ(dialogs_->asked().size(), 2u);
  EXPECT_EQ(dialogs_->asked()[1].kind, DialogKind::Open);
  EXPECT_EQ(dialogs_->asked()[1].filters, (std::vector<fw::FileFilter>{{"JSON", {"json"}}}));
  EXPECT_FALSE(load_host.open());
  ASSERT_EQ(s.view.tabs.size(), 2u);
  EXPECT_EQ(s.view.tabs[0].name, "Moteur");

  // The next frame saves the loaded layout to the automatic file.
  run(s);
  EXPECT_NE(layout_restart_text(auto_file()).find("Moteur"), std::string::npos);
}

TEST_F(LayoutRestart, LoadingWhatIsNoLayoutOrCancellingChangesNothing) {
  AppState s = start();
  run(s);
  arrange(s);
  const LayoutConfig before = capture_layout(s);
  const fs::path text_file = home_.path() / "notes.json";
  std::ofstream(text_file, std::ios::binary) << "{\"tabs\": [] } trailing words";
  dialogs_->answer(text_file);
  run_command(s, CommandId::LoadLayout);
  dialogs_->cancel();
  run_command(s, CommandId::LoadLayout);
  dialogs_->cancel();
  run_command(s, CommandId::SaveLayout);
  EXPECT_EQ(dialogs_->unused_answers(), 0u);
  EXPECT_EQ(capture_layout(s), before);
  EXPECT_FALSE(s.status.error_text);
}

TEST_F(LayoutRestart, WithoutASessionTheLayoutRowsAreDimmed) {
  AppState s = start();
  s.loaded.session.reset();
  dialogs_->answer(home_.path() / "never.json");
  testing::MenuHost host([&] {
    run_command(s, display_menu(testing::menu_state(s, false), s.prefs.user.appearance));
  });
  ui_.frames(2, host.frame());
  ui_.click(testing::icon_centre(ui_, "save"), host.frame());
  ui_.click(testing::icon_centre(ui_, "folder-open"), host.frame());
  EXPECT_TRUE(dialogs_->asked().empty());
  EXPECT_TRUE(host.open());
}

// The sample's windows across opening another file that lacks some of their channels: they
// stay, empty, with the missing names dimmed; the automatic save keeps them; and opening the
// sample again shows its data in them.
TEST_F(LayoutRestart, WindowsOnChannelsAnotherFileLacksComeBackWithTheSample) {
  const fs::path other = home_.path() / "other.v3d";
  ASSERT_TRUE(
      write_v3d_file(other, testing::small_session(120, {"speed", "brake"}), LapConfig{}, {}));
  AppState s = start();
  run(s, 2);
  const auto add = [&](std::vector<std::size_t> curves, std::optional<std::size_t> x, PlotKind kind,
                       const char* title) {
    PlotWindow window = testing::window_of_channels(*s.loaded.session, curves, x);
    window.id = s.view.next_window_id++;
    window.kind = kind;
    window.title = title;
    s.view.windows.push_back(std::move(window));
  };
  add({0, 1}, std::nullopt, PlotKind::Time, "Moteur");    // rpm, speed
  add({1}, 2, PlotKind::Xy, "Vitesse");                   // speed against gear
  add({2, 0}, std::nullopt, PlotKind::Table, "Valeurs");  // gear, rpm
  run(s);

  open_path(s.opening, s.analysis.aliases, other);
  testing::finish_opening(s);
  run(s, 2);
  ASSERT_TRUE(find_channel_exact(*s.loaded.session, "brake"));
  ASSERT_EQ(s.view.windows.size(), 3u);
  const auto absent_names = [](const std::vector<PlotCurve>& curves) {
    std::vector<std::string> out;
    for (const PlotCurve& c : curves) out.push_back(c.absent_channel.value_or("-"));
    return out;
  };
  EXPECT_EQ(absent_names(s.view.windows[0].curves), (std::vector<std::string>{"rpm", "-"}));
  EXPECT_EQ(absent_names(s.view.windows[1].curves), (std::vector<std::string>{"-"}));
  EXPECT_EQ(absent_names(s.view.windows[1].xy_x_curves), (std::vector<std::string>{"gear"}));
  EXPECT_EQ(absent_names(s.view.windows[2].curves), (std::vector<std::string>{"gear", "rpm"}));
  EXPECT_EQ(curve_series(s.view.windows[0].curves[1], *s.loaded.session).values.size(), 120u);
  const std::string saved = layout_restart_text(auto_file());
  EXPECT_NE(saved.find("\"rpm\""), std::string::npos);
  EXPECT_NE(saved.find("\"gear\""), std::string::npos);
  // Each missing name is on screen (the time readout, the X/Y axis title and readout, the
  // table's header) and only in the muted text colour.
  const std::vector<ImU32> muted{fw::to_im_u32(fw::current_palette().text_muted)};
  for (const char* name : {"rpm", "gear"}) {
    const std::vector<ImRect> drawn = testing::text_rects(ui_, name);
    EXPECT_GE(drawn.size(), 2u) << name;
    for (const ImRect& r : drawn) EXPECT_EQ(fw::testing::glyph_colors(ui_, r), muted) << name;
  }

  open_path(s.opening, s.analysis.aliases, sample_);
  testing::finish_opening(s);
  run(s, 2);
  ASSERT_EQ(s.view.windows.size(), 3u);
  const Dataset& session = *s.loaded.session;
  const auto names = [&](const std::vector<PlotCurve>& curves) {
    std::vector<std::string> out;
    for (const PlotCurve& c : curves) {
      EXPECT_FALSE(c.absent_channel);
      EXPECT_EQ(curve_series(c, session).values.size(), 200u);
      out.push_back(curve_label(session, c));
    }
    return out;
  };
  EXPECT_EQ(names(s.view.windows[0].curves), (std::vector<std::string>{"rpm", "speed"}));
  EXPECT_EQ(names(s.view.windows[1].curves), (std::vector<std::string>{"speed"}));
  EXPECT_EQ(names(s.view.windows[1].xy_x_curves), (std::vector<std::string>{"gear"}));
  EXPECT_EQ(names(s.view.windows[2].curves), (std::vector<std::string>{"gear", "rpm"}));
  EXPECT_EQ(s.view.windows[1].kind, PlotKind::Xy);
  EXPECT_EQ(s.view.windows[2].title, "Valeurs");
}

}  // namespace
}  // namespace vexo
