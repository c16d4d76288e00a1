// The main window at 400 px, in French, on a session with laps: the menu bar keeps every
// menu and control on screen by giving the mode selector and the laps a row of their own,
// and the lap strip's header stacks its choices so that the help icon lies over no text.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "app/menus_test_support.h"
#include "app/shell/app_update.h"
#include "app/shell_test_support.h"
#include "data/v3d_writer.h"
#include "i18n/i18n.h"
#include "testing/scoped_lang.h"
#include "tools/sample_session.h"

namespace vexo {
namespace {

class NarrowMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const SampleSession sample = make_sample_session();
    const auto path = home.path() / "sample.v3d";
    ASSERT_TRUE(write_v3d_file(path, sample.dataset, sample.laps, {}));
    s = testing::started_app(path.string());
    ASSERT_TRUE(s.loaded.session);
    ASSERT_GE(s.loaded.session_laps.size(), 3u);
    ui.frames(4, [&] { app_update(s); });
  }
  ImRect bar() const { return ui.window_rect("vexo_menu_bar"); }

  ScopedLang lang{Lang::Fr};
  testing::TempHome home;
  fw::testing::HeadlessUi ui{{}, {400, 800}};
  AppState s;
};

TEST_F(NarrowMainWindow, MenuBarKeepsEveryMenuAndControlOnScreen) {
  const ImRect display({0, 0}, {400, 800});
  const ImU32 text = fw::to_im_u32(fw::current_palette().text);
  const ImU32 muted = fw::to_im_u32(fw::current_palette().text_muted);
  // The six titles, in the first row.
  const auto titles = fw::testing::drawn_extent(ui, text, fw::testing::Drawn::Glyphs,
                                                ImRect(bar().Min, {bar().Max.x, bar().Min.y + 24}));
  ASSERT_GT(titles.count, 0u);
  EXPECT_LE(titles.bounds.Max.x, 400.0f);
  // Both options of the mode selector, whole, on a row of their own below the titles.
  const ImRect lower(bar().Min.x, titles.bounds.Max.y + 4, bar().Max.x, bar().Max.y);
  const auto options = fw::testing::drawn_extent(ui, muted, fw::testing::Drawn::Glyphs, lower);
  ASSERT_GT(options.count, 0u);  // "Comparaison", not chosen
  EXPECT_TRUE(display.Contains(options.bounds));
  ui.click({options.bounds.GetCenter()}, [&] { app_update(s); });
  EXPECT_TRUE(s.compare.compare_mode);
  ui.click({options.bounds.Min.x - 40, options.bounds.GetCenter().y}, [&] { app_update(s); });
  EXPECT_FALSE(s.compare.compare_mode);
  ui.frames(2, [&] { app_update(s); });
  // The laps follow on that row, with room for their buttons.
  const ImRect laps = ui.child_rect("lap_selector");
  EXPECT_GT(laps.GetWidth(), 60.0f);
  EXPECT_TRUE(display.Contains(laps));
  EXPECT_GE(laps.Min.y, titles.bounds.Max.y);
  // The panels below start under the taller bar.
  EXPECT_GE(ui.window_rect("vexo_list_pane").Min.y, bar().Max.y - 0.5f);
}

TEST_F(NarrowMainWindow, LapStripHelpIconLiesOverNoText) {
  const std::vector<ImRect> help = testing::icon_rects(ui, "info", 15);
  ASSERT_EQ(help.size(), 1u);
  const ImRect strip = ui.window_rect("lap_bar");
  EXPECT_TRUE(strip.Contains(help[0]));
  const fw::Palette& p = fw::current_palette();
  // The icon is a quad of the muted colour itself; nothing else lies there.
  const ImU32 muted = fw::to_im_u32(p.text_muted);
  for (const ImU32 colour : {fw::to_im_u32(p.text), muted}) {
    ImRect around = help[0];
    around.Expand(2.0f);
    EXPECT_EQ(fw::testing::drawn_extent(ui, colour, fw::testing::Drawn::Glyphs, around).count,
              colour == muted ? 6u : 0u);
  }
  // Every choice of the order is drawn whole inside the strip: "plus lent" the last.
  const auto choices =
      fw::testing::drawn_extent(ui, fw::to_im_u32(p.text_muted), fw::testing::Drawn::Glyphs, strip);
  EXPECT_LE(choices.bounds.Max.x, strip.Max.x);
  EXPECT_GT(choices.bounds.GetHeight(), 30.0f);  // the choices take two rows
}

}  // namespace
}  // namespace vexo
