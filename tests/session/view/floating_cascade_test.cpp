// New floating windows open one step from the last one and never outside the central area.
#include <gtest/gtest.h>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "i18n/i18n.h"
#include "plot_view/common/plot_host.h"
#include "session/menus/window_builders.h"
#include "session/view/floating_layout.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

// OuterRect holds two corners while ScreenRect holds a corner and a size. The middle is 200 +
// (1000 - 580) / 2 = 410 across and 30 + (700 - 380) / 2 = 190 down. A step is 28: from x 600 the
// right side would reach 600 + 28 + 580 = 1208, past the edge at 1200, so both coordinates return
// to the area's corner, not just the one that overflowed.
TEST(FloatingCascade, StepsFromTheLastWindowAndWrapsInsideTheArea) {
  const ScreenRect area{200, 30, 1000, 700};
  const Vec2f size{580, 380};
  const struct {
    const char* what;
    std::optional<OuterRect> last;
    ScreenRect area;
    Vec2f expected;
  } cases[] = {
      {"first window in the middle", std::nullopt, area, {410, 190}},
      {"first window larger than the area", std::nullopt, ScreenRect{200, 30, 400, 300}, {200, 30}},
      {"one step on", OuterRect{300, 100, 880, 480}, area, {328, 128}},
      {"would pass the right edge", OuterRect{600, 100, 1180, 480}, area, {200, 30}},
      {"would pass the bottom edge", OuterRect{300, 330, 880, 710}, area, {200, 30}},
      {"last one dragged above and left of the area",
       OuterRect{0, -200, 580, 180},
       area,
       {200, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec2f at = cascade_position(c.last, size, c.area);
    EXPECT_FLOAT_EQ(at.x, c.expected.x);
    EXPECT_FLOAT_EQ(at.y, c.expected.y);
  }
}

TEST(FloatingCascade, WindowsOpenedOneByOneCascadeInTheCentralArea) {
  testing::TempHome home;
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  AppState s = new_app_state(std::nullopt, std::make_unique<fw::testing::ScriptedFileDialogs>());
  s.dialogs.about.open = false;
  s.loaded.session = testing::small_session(50, {"rpm"});
  s.view.arrangement = WindowArrangement::Floating;
  ui.frames(2, [&] { app_update(s); });
  // Each window gets its own frames before the next is opened, because the next position is worked
  // out from where the last window stands.
  for (int i = 0; i < 3; ++i) {
    open_time_window(s.loaded, s.view);
    ui.frames(2, [&] { app_update(s); });
  }
  ASSERT_EQ(s.view.windows.size(), 3u);
  const ImRect central = ui.window_rect("vexo_central");
  std::vector<ImRect> shown;
  for (const PlotWindow& w : s.view.windows) {
    // ImGui takes the identity of a window only from the part after "###", so the lookup does not
    // depend on the title shown.
    shown.push_back(ui.window_rect(("###plot_window" + std::to_string(w.id)).c_str()));
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(shown[i].Min.x, central.Min.x);
    EXPECT_GE(shown[i].Min.y, central.Min.y);
    EXPECT_LE(shown[i].Max.x, central.Max.x);
    EXPECT_LE(shown[i].Max.y, central.Max.y);
    // The first window has no predecessor to measure a step from.
    if (i == 0) continue;
    EXPECT_FLOAT_EQ(shown[i].Min.x - shown[i - 1].Min.x, kCascadeStep);
    EXPECT_FLOAT_EQ(shown[i].Min.y - shown[i - 1].Min.y, kCascadeStep);
  }
}

}  // namespace
}  // namespace vexo
