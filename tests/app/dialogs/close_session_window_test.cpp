// The close-session confirmation: the name it announces, Close with and without the layout
// option, and Cancel, each ending the window in the same frame.
#include "app/dialogs/close_session_window.h"

#include <gtest/gtest.h>

#include "VexoFramework/testing/headless.h"
#include "app/menus_test_support.h"
#include "app/shell_test_support.h"
#include "i18n/i18n.h"
#include "session/install/session_install.h"
#include "session/view/tabs.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

// Both "\\" and "/" separate components. When nothing follows the last separator, as in
// "/trailing/", the whole source is returned instead of an empty name.
TEST(CloseSessionWindow, NameIsTheLastPathComponent) {
  const std::pair<const char*, const char*> cases[] = {
      {"D:\\data\\run12.ld", "run12.ld"},
      {"/home/u/a.b.csv", "a.b.csv"},
      {"plain", "plain"},
      {"/trailing/", "/trailing/"},
      {"", ""},
  };
  for (const auto& [source, name] : cases) EXPECT_EQ(session_file_name(source), name) << source;
}

// State with something for closing to clear or keep: a session, two tabs, a plot window, an error
// text and a channel search. The language and the temporary home are declared before the state, so
// they are in place when it is built and outlive it.
struct CloseSessionFixture {
  ScopedLang lang{Lang::Fr};
  testing::TempHome home;
  AppState state;
  CloseSessionFixture() {
    state.loaded.session = testing::small_session(10, {"rpm"}, "/runs/run12.ld");
    state.view.tabs.push_back(new_panel_tab("Panneau 1"));
    state.view.tabs.push_back(new_panel_tab("Panneau 2"));
    state.view.windows.push_back(new_plot_window(
        1, "w", {new_plot_curve(0, {}, *state.loaded.session)}, YLayoutSharedAuto{}));
    state.dialogs.close_session_dialog.open = true;
    state.status.error_text = "shown before";
    state.channel_list.channel_search = "rpm";
  }
  // Plays the part of the application's frame: the window returns true when Close is pressed, and
  // the session is closed by the caller. The function captures the fixture's address, so the
  // fixture must outlive the frames.
  std::function<void()> body() {
    return [this] {
      if (show_close_session_window(state.dialogs.close_session_dialog, state.loaded, state.compare,
                                    state.media)) {
        close_session(state, state.dialogs.close_session_dialog.reset_layout);
        state.status.status_note = session_closed_note();
      }
    };
  }
};

// Works out a point inside Cancel from the Close button's layout: icon, 6 pixels, the text
// "Fermer", the frame padding, the item spacing, then 15 pixels into the next button. A change to
// that layout moves the point.
ImVec2 cancel_button(HeadlessUi& ui) {
  // The Cancel button follows the Close button, whose icon and text come first.
  const ImRect icon = testing::icon_rects(ui, "x").at(0);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float close_end = icon.Max.x + 6 + ImGui::CalcTextSize("Fermer").x + style.FramePadding.x;
  return {close_end + style.ItemSpacing.x + 15, icon.GetCenter().y};
}

TEST(CloseSessionWindow, CloseKeepsTheWindowsUnlessTheOptionIsTicked) {
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset);
    HeadlessUi ui;
    CloseSessionFixture f;
    f.state.dialogs.close_session_dialog.reset_layout = reset;
    ui.frames(2, f.body());  // a new window is measured, hidden, in its first frame
    EXPECT_GT(ui.window_rect("Fermer la séance###vexo_close_session").GetWidth(), 0.0f);
    ui.click(testing::icon_centre(ui, "x"), f.body());
    EXPECT_FALSE(f.state.loaded.session);
    EXPECT_FALSE(f.state.dialogs.close_session_dialog.open);
    EXPECT_EQ(f.state.dialogs.close_session_dialog.reset_layout,
              reset);  // kept for the next opening
    ASSERT_TRUE(f.state.status.status_note);
    EXPECT_EQ(f.state.status.status_note->text, "Séance fermée.");
    EXPECT_FALSE(f.state.status.status_note->warning);
    EXPECT_FALSE(f.state.status.error_text);
    EXPECT_TRUE(f.state.channel_list.channel_search.empty());
    // Without the option, the plot window and both tabs survive the session; with it, no plot
    // window and a single tab remain.
    EXPECT_EQ(f.state.view.windows.size(), reset ? 0u : 1u);
    EXPECT_EQ(f.state.view.tabs.size(), reset ? 1u : 2u);
  }
}

TEST(CloseSessionWindow, CancelLeavesTheSession) {
  HeadlessUi ui;
  CloseSessionFixture f;
  ui.frames(2, f.body());
  ui.click(cancel_button(ui), f.body());
  EXPECT_FALSE(f.state.dialogs.close_session_dialog.open);
  EXPECT_TRUE(f.state.loaded.session);
  // Cancel closes the dialog only: the earlier error text stays and no closing note appears.
  EXPECT_EQ(f.state.status.error_text, "shown before");
  EXPECT_FALSE(f.state.status.status_note);
}

}  // namespace
}  // namespace vexo
