/*
 * Checks how requests made on the tab bar change the tabs of a view. The windows of the active tab
 * live in the view itself while that tab's own list stays empty; the other tabs keep theirs
 * parked. Each test builds a state with one numbered window per tab, sends TabRequests through
 * apply_tab_requests, and reads the number of the live window to tell which tab is shown.
 */
#include "session/view/tabs.h"

#include <gtest/gtest.h>

#include "i18n/i18n.h"
#include "session/shell/app_state.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// Window i + 1 goes into tab i, so the id of the live window names the tab it came from. The tabs
// are filled first and activate_tab runs last, since it moves the windows of tab 0 out into the
// view.
AppState state_with_tabs(std::size_t n) {
  AppState s;
  for (std::size_t i = 0; i < n; ++i) {
    PanelTab tab = new_panel_tab("T" + std::to_string(i + 1));
    PlotWindow w;
    w.id = i + 1;
    tab.windows.push_back(w);
    s.view.tabs.push_back(std::move(tab));
  }
  s.view.active_tab = 0;
  activate_tab(s.view, 0);
  return s;
}

// Zero stands for an empty view; the helper above numbers windows from 1, so the two cannot be
// confused.
std::uint64_t live_window_id(const AppState& s) {
  return s.view.windows.empty() ? 0 : s.view.windows.front().id;
}

TEST(Tabs, ParkAndActivateMoveContentsAndKeepTheInvariant) {
  AppState s = state_with_tabs(3);
  EXPECT_EQ(live_window_id(s), 1u);
  EXPECT_TRUE(s.view.tabs[0].windows.empty());
  apply_tab_requests(s.view, TabRequests{.switch_to = 2});
  EXPECT_EQ(s.view.active_tab, 2u);
  EXPECT_EQ(live_window_id(s), 3u);
  EXPECT_EQ(s.view.tabs[0].windows.size(), 1u);  // parked back
  EXPECT_TRUE(s.view.tabs[2].windows.empty());
}

TEST(Tabs, CloseKeepsTheShownTabAndRefusesTheLast) {
  struct Case {
    std::size_t tabs, active, close, active_after;
    std::uint64_t shown_after;
  };
  const Case cases[] = {
      {2, 1, 1, 0, 1},  // closing the active second tab makes the first active
      {3, 1, 1, 1, 3},  // closing the active middle one shows the former third
      {3, 2, 0, 1, 3},  // closing a tab before the active one keeps the same tab shown
      {3, 0, 2, 0, 1},  // closing a tab after it changes nothing
      {1, 0, 0, 0, 1},  // the last tab cannot be closed
      {2, 0, 5, 0, 1},  // out of range: ignored
  };
  for (const Case& c : cases) {
    AppState s = state_with_tabs(c.tabs);
    // When active is 0 this asks for the tab already shown, and its window has to survive that.
    apply_tab_requests(s.view, TabRequests{.switch_to = c.active});
    apply_tab_requests(s.view, TabRequests{.close = c.close});
    EXPECT_EQ(s.view.active_tab, c.active_after) << c.tabs << " " << c.active << " " << c.close;
    EXPECT_EQ(live_window_id(s), c.shown_after) << c.tabs << " " << c.active << " " << c.close;
  }
}

TEST(Tabs, NewTabIsNumberedByTheCountInTheCurrentLanguage) {
  ScopedLang scoped(Lang::Fr);
  for (const auto& [lang, expected] :
       {std::pair{Lang::Fr, "Panneau 4"}, std::pair{Lang::En, "Panel 4"}}) {
    scoped.set(lang);
    AppState s = state_with_tabs(3);
    // A renamed tab still counts, so the new one is number 4 whatever the others are called.
    s.view.tabs[1].name = "Custom";
    apply_tab_requests(s.view, TabRequests{.add_tab = true});
    ASSERT_EQ(s.view.tabs.size(), 4u);
    EXPECT_EQ(s.view.tabs[3].name, expected);
    EXPECT_EQ(s.view.active_tab, 3u);
    EXPECT_TRUE(s.view.windows.empty());
    EXPECT_EQ(s.view.tabs[0].windows.size(), 1u);
  }
}

TEST(Tabs, RenameTrimsAndKeepsTheOldNameWhenBlank) {
  AppState s = state_with_tabs(2);
  apply_tab_requests(s.view, TabRequests{.start_rename = 1});
  // Starting a rename loads the present name into the edit buffer; the commit takes no text of its
  // own and reads that buffer.
  EXPECT_EQ(s.view.rename_text, "T2");
  EXPECT_TRUE(s.view.rename_focus);
  s.view.rename_text = "  Qualif  ";
  apply_tab_requests(s.view, TabRequests{.commit_rename = true});
  EXPECT_EQ(s.view.tabs[1].name, "Qualif");
  EXPECT_FALSE(s.view.renaming_tab);
  apply_tab_requests(s.view, TabRequests{.start_rename = 1});
  s.view.rename_text = "   ";
  apply_tab_requests(s.view, TabRequests{.commit_rename = true});
  EXPECT_EQ(s.view.tabs[1].name, "Qualif");
  // A switch cancels a rename in progress.
  apply_tab_requests(s.view, TabRequests{.start_rename = 0});
  apply_tab_requests(s.view, TabRequests{.switch_to = 1});
  EXPECT_FALSE(s.view.renaming_tab);
}

// The index counts from 0 and the label from 1, so index 8 is the last to get a digit and index 9
// shows its bare name.
TEST(Tabs, LabelsNumberOnlyTheFirstNine) {
  EXPECT_EQ(tab_label(0, "A"), "1·A");
  EXPECT_EQ(tab_label(8, "I"), "9·I");
  EXPECT_EQ(tab_label(9, "J"), "J");
}

}  // namespace
}  // namespace vexo
