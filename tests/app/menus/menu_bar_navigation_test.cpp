// Moving through the menu bar: Escape closes what is open, a click on another title switches
// menus even with a submenu open, and submenu rows line up with the other rows.
#include <gtest/gtest.h>

#include "VexoFramework/panels.h"
#include "VexoFramework/testing/headless.h"
#include "app/commands/command_run.h"
#include "app/layout/kind_windows.h"
#include "app/menus_test_support.h"
#include "session/shell/kind_state.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::Key;
using fw::testing::HeadlessUi;

class MenuBarNavigation : public ::testing::Test {
 protected:
  void SetUp() override { ui.frame(body); }

  // The centre of the n-th title: the toolkit lays each title out as its text with a
  // spacing on either side.
  ImVec2 title(int n) const {
    const char* titles[] = {"Fichier", "Séance", "Canaux", "Fenêtres", "Affichage", "Aide"};
    const ImGuiStyle& style = ImGui::GetStyle();
    float x = 8;  // the panel's left margin
    for (int i = 0; i < n; ++i) x += ImGui::CalcTextSize(titles[i]).x + 2 * style.ItemSpacing.x;
    x += style.ItemSpacing.x * 0.5f + ImGui::CalcTextSize(titles[n]).x * 0.5f;
    return {x, 3 + ImGui::GetFrameHeight() * 0.5f};
  }
  ImGuiID menu_id(const char* title_text) const {
    return ImGui::FindWindowByName("vexo_menu_bar")->GetID(title_text);
  }
  const ImVector<ImGuiPopupData>& open_popups() const {
    return ImGui::GetCurrentContext()->OpenPopupStack;
  }
  void click(ImVec2 at, bool hover_first) {
    ui.mouse_move(at);
    if (hover_first) ui.frames(3, body);
    ui.mouse_down(0);
    ui.frame(body);
    ui.mouse_up(0);
    ui.frames(2, body);
  }
  // Opens the Display menu and, by hovering its first row, the theme submenu.
  void open_theme_submenu() {
    ui.click(title(4), body);
    ui.frames(2, body);
    ASSERT_EQ(open_popups().Size, 1);
    const ImVec2 icon = testing::icon_centre(ui, "sun-moon");
    ui.mouse_move({icon.x + 40, icon.y});
    ui.frames(3, body);
    ASSERT_EQ(open_popups().Size, 2);
  }

  ScopedLang lang_{Lang::Fr};  // the titles are found by their French texts
  AppState state;
  HeadlessUi ui;
  // The bar in its top panel, as the main window lays it out.
  std::function<void()> body = [this] {
    fw::PanelStack panels(ImRect({0, 0}, {1280, 800}));
    run_command(state, show_kind_panels(panels, kind_state(state), PanelStage::MenuBar));
  };
};

TEST_F(MenuBarNavigation, EscapeClosesTheOpenMenu) {
  ui.click(title(0), body);
  ui.frames(2, body);
  ASSERT_EQ(open_popups().Size, 1);
  ui.press(Key::Escape);
  ui.frames(2, body);
  EXPECT_EQ(open_popups().Size, 0);
}

TEST_F(MenuBarNavigation, EscapeClosesAMenuWithItsSubmenu) {
  open_theme_submenu();
  ui.press(Key::Escape);
  ui.frames(2, body);
  EXPECT_EQ(open_popups().Size, 0);
}

TEST_F(MenuBarNavigation, ClickOnAnotherTitleSwitchesMenusWithASubmenuOpen) {
  // The pointer rests on the title first (its menu comes up by hovering), or it lands there
  // with the click in the same frame.
  for (const bool hover_first : {true, false}) {
    open_theme_submenu();
    click(title(0), hover_first);
    ASSERT_EQ(open_popups().Size, 1) << hover_first;
    EXPECT_EQ(open_popups()[0].PopupId, menu_id("Fichier")) << hover_first;
    // And back to the Display menu, without a submenu this time.
    click(title(4), hover_first);
    ASSERT_EQ(open_popups().Size, 1) << hover_first;
    EXPECT_EQ(open_popups()[0].PopupId, menu_id("Affichage")) << hover_first;
    ui.press(Key::Escape);
    ui.frames(2, body);
    ASSERT_EQ(open_popups().Size, 0);
  }
}

TEST_F(MenuBarNavigation, ClickOnTheOpenMenusTitleClosesIt) {
  ui.click(title(4), body);
  ui.frames(2, body);
  ASSERT_EQ(open_popups().Size, 1);
  ui.click(title(4), body);
  ui.frames(2, body);
  EXPECT_EQ(open_popups().Size, 0);
}

// A submenu opens beside its parent menu, not over the parent's right edge.
TEST_F(MenuBarNavigation, SubmenuOpensBesideItsParent) {
  open_theme_submenu();
  const ImGuiWindow* parent = open_popups()[0].Window;
  const ImGuiWindow* child = open_popups()[1].Window;
  ASSERT_TRUE(parent && child);
  EXPECT_GE(child->Pos.x, parent->Pos.x + parent->Size.x - 0.5f);
  EXPECT_NEAR(child->Pos.x, parent->Pos.x + parent->Size.x, 2.0f);
}

TEST_F(MenuBarNavigation, SubmenuRowsLineUpWithTheOtherRows) {
  ui.click(title(4), body);
  ui.frames(2, body);
  // "sun-moon" heads a submenu row, "app-window" a check row of the same menu.
  const ImRect submenu = testing::icon_rects(ui, "sun-moon").at(0);
  const ImRect check = testing::icon_rects(ui, "app-window").at(0);
  EXPECT_NEAR(submenu.Min.x, check.Min.x, 0.5f);
  // So do their labels: the first glyph right of the icon on the icon's line.
  const auto label_left = [&](const ImRect& icon) {
    float left = FLT_MAX;
    for (const auto& d : ui.draws()) {
      for (const ImDrawVert& v : d.vertices) {
        if (v.pos.x > icon.Max.x && v.pos.y > icon.Min.y && v.pos.y < icon.Max.y &&
            d.texture == ImGui::GetIO().Fonts->TexID) {
          left = std::min(left, v.pos.x);
        }
      }
    }
    return left;
  };
  ASSERT_LT(label_left(submenu), FLT_MAX);
  EXPECT_NEAR(label_left(submenu), label_left(check), 1.5f);
}

}  // namespace
}  // namespace vexo
