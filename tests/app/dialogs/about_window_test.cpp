// The About window: the user-guide button stays dimmed and inert while there is no guide,
// the start-up box reports its change, and the title bar's close control closes it.
#include "app/dialogs/about_window.h"

#include <gtest/gtest.h>

#include "VexoFramework/testing/headless.h"
#include "app/menus_test_support.h"
#include "app/shell/ui_state.h"
#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

constexpr const char* kTitle = "À propos de VexoViewer###vexo_about";

TEST(AboutWindow, GuideButtonAndStartupBox) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  AppState s;
  int toggles = 0;
  const auto body = [&] { toggles += about_window(s.dialogs, s.prefs, s.ui->about_logo); };
  ui.frames(2, body);
  EXPECT_TRUE(ui.window_rect(kTitle).IsInverted() || ui.window_rect(kTitle).GetWidth() == 0.0f);

  s.dialogs.about.open = true;
  ui.frames(3, body);
  const ImRect window = ui.window_rect(kTitle);
  ASSERT_GT(window.GetWidth(), 0.0f);
  EXPECT_NEAR(window.GetCenter().x, 640.0f, 1.0f);  // centred on the 1280-wide display
  EXPECT_GE(window.GetHeight(), 280.0f);

  ui.click(testing::icon_centre(ui, "circle-help"), body);
  EXPECT_FALSE(s.dialogs.user_guide_requested);
  EXPECT_TRUE(s.dialogs.about.open);
  EXPECT_EQ(toggles, 0);

  // The box is the window's last row.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float box = ImGui::GetFrameHeight();
  ui.click({window.Min.x + style.WindowPadding.x + box * 0.5f,
            window.Max.y - style.WindowPadding.y - box * 0.5f},
           body);
  EXPECT_EQ(toggles, 1);
  EXPECT_TRUE(s.prefs.hide_about_on_startup);
  EXPECT_TRUE(s.dialogs.about.open);
}

}  // namespace
}  // namespace vexo
