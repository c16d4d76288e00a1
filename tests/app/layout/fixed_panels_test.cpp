// The main window's fixed panels, stacked by the host in the order of their kinds: a panel
// stacked earlier takes the outer part of its edge.
#include <gtest/gtest.h>

#include "VexoFramework/testing/headless.h"
#include "app/shell/app_update.h"
#include "app/shell_test_support.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

TEST(FixedPanels, StackAroundTheCentralAreaInTheirOrder) {
  ScopedLang lang(Lang::Fr);
  testing::TempHome home;
  fw::testing::HeadlessUi ui;
  AppState s = testing::started_app();
  s.loaded.session = testing::north_east_session();
  s.loaded.session_laps = {Lap{1, 0.0, 1.0}, Lap{2, 1.0, 2.0}};
  s.compare.compare_mode = true;
  ui.frames(3, [&] { app_update(s); });
  const ImRect menu = ui.window_rect("vexo_menu_bar");
  const ImRect status = ui.window_rect("vexo_status_bar");
  const ImRect laps = ui.window_rect("lap_bar");
  const ImRect list = ui.window_rect("vexo_list_pane");
  const ImRect tree = ui.window_rect("compare_tree");
  const ImRect tabs = ui.window_rect("tab_bar");
  const ImRect central = ui.window_rect("vexo_central");
  for (const ImRect* r : {&menu, &status, &laps, &list, &tree, &tabs}) {
    ASSERT_GT(r->GetWidth(), 0.0f);
  }
  // The menu bar and the status bar span the window; the lap strip spans it above the status.
  EXPECT_FLOAT_EQ(menu.Min.y, 0.0f);
  EXPECT_FLOAT_EQ(status.Max.y, 800.0f);
  EXPECT_FLOAT_EQ(laps.Max.y, status.Min.y);
  EXPECT_FLOAT_EQ(laps.GetWidth(), status.GetWidth());
  // The channel list and the tree stand between the menu bar and the lap strip.
  EXPECT_FLOAT_EQ(list.Min.y, menu.Max.y);
  EXPECT_FLOAT_EQ(list.Max.y, laps.Min.y);
  EXPECT_FLOAT_EQ(tree.Max.x, 1280.0f);
  EXPECT_FLOAT_EQ(tree.Max.y, laps.Min.y);
  // The tab bar lies between them above the lap strip, the central area above it.
  EXPECT_FLOAT_EQ(tabs.Min.x, list.Max.x);
  EXPECT_FLOAT_EQ(tabs.Max.x, tree.Min.x);
  EXPECT_FLOAT_EQ(tabs.Max.y, laps.Min.y);
  EXPECT_FLOAT_EQ(central.Max.y, tabs.Min.y);
}

}  // namespace
}  // namespace vexo
