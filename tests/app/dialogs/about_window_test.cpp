// The About window: the user-guide button stays dimmed and inert while there is no guide,
// the start-up box reports its change, and the title bar's close control closes it; the
// architecture lines name this program's and ffmpeg's, in red where they point at a fault.
#include "app/dialogs/about_window.h"

#include <gtest/gtest.h>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/widgets/paint.h"
#include "app/frame_lookup_support.h"
#include "app/menus_test_support.h"
#include "app/ui/ui_state.h"
#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

constexpr const char* kTitle = "À propos de VexoViewer###vexo_about";

ArchitectureReport native_report() {
  ArchitectureReport r;
  r.ffmpeg_path = "/usr/bin/ffmpeg";
  r.app_arch = "x64";
  r.ffmpeg_arch = "x64";
  return r;
}

TEST(AboutWindow, GuideButtonAndStartupBox) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  AppState s;
  int toggles = 0;
  const ArchitectureReport arch = native_report();
  const auto body = [&] { toggles += about_window(s.dialogs, s.prefs, s.ui->about_logo, arch); };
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
  EXPECT_TRUE(s.prefs.user.hide_about_on_startup);
  EXPECT_TRUE(s.dialogs.about.open);
}

// The label's and the value's rectangles when they are drawn once each, side by side.
void expect_line(const HeadlessUi& ui, std::string_view label, std::string_view value, bool red) {
  SCOPED_TRACE(value);
  const std::vector<ImRect> l = testing::text_rects(ui, label);
  const std::vector<ImRect> v = testing::text_rects(ui, value);
  ASSERT_EQ(l.size(), 1u);
  ASSERT_FALSE(v.empty());
  // The value's own drawing: the one on the label's row (a longer value may hold it).
  const ImRect* on_row = nullptr;
  for (const ImRect& r : v) {
    if (std::abs(r.GetCenter().y - l[0].GetCenter().y) < 4.0f) on_row = &r;
  }
  ASSERT_NE(on_row, nullptr);
  EXPECT_LT(l[0].Max.x, on_row->Min.x);
  const ImU32 error = fw::widget_color(fw::current_palette().slot(fw::Slot::loss));
  EXPECT_EQ(ui.count_vertices(error, *on_row) > 0, red);
}

constexpr std::string_view kParagraph = "Un binaire d'une autre architecture";

// The window open over a report the test changes between frames.
struct OpenAbout {
  HeadlessUi ui;
  AppState s;
  ArchitectureReport arch = native_report();
  OpenAbout() { s.dialogs.about.open = true; }
  void frames(int count) {
    ui.frames(count, [&] { (void)about_window(s.dialogs, s.prefs, s.ui->about_logo, arch); });
  }
};

TEST(AboutWindow, ArchitectureLines) {
  ScopedLang lang(Lang::Fr);
  OpenAbout about;
  HeadlessUi& ui = about.ui;
  ArchitectureReport& arch = about.arch;
  about.frames(3);
  expect_line(ui, "Application :", "x64", false);
  expect_line(ui, "ffmpeg :", "x64 — natif", false);
  EXPECT_TRUE(testing::text_rects(ui, kParagraph).empty());

  // No ffmpeg: its line says so in red, and no paragraph on translation.
  arch.ffmpeg_path.reset();
  arch.ffmpeg_arch.reset();
  about.frames(2);
  expect_line(ui, "Application :", "x64", false);
  expect_line(ui, "ffmpeg :", "introuvable — pas de vidéo", true);
  EXPECT_TRUE(testing::text_rects(ui, kParagraph).empty());

  // Emulated: both values and the paragraph in red, below the lines.
  arch = native_report();
  arch.emulated_host = "ARM64";
  about.frames(2);
  expect_line(ui, "Application :", "x64 — émulée sur une machine ARM64", true);
  expect_line(ui, "ffmpeg :", "x64 — émulé", true);
  const std::vector<ImRect> paragraph = testing::text_rects(ui, kParagraph);
  ASSERT_EQ(paragraph.size(), 1u);
  EXPECT_GT(paragraph[0].Min.y, testing::text_rects(ui, "ffmpeg :")[0].Max.y);
  const ImU32 error = fw::widget_color(fw::current_palette().slot(fw::Slot::loss));
  EXPECT_GT(ui.count_vertices(error, paragraph[0]), 0u);
}

TEST(AboutWindow, ArchitectureLinesInEnglish) {
  ScopedLang lang(Lang::En);
  OpenAbout about;
  about.arch.ffmpeg_arch = "ARM64";
  about.frames(3);
  const HeadlessUi& ui = about.ui;
  expect_line(ui, "Application:", "x64", false);
  expect_line(ui, "ffmpeg:", "ARM64 — emulated", true);
  EXPECT_EQ(testing::text_rects(ui, "A binary of another architecture runs translated").size(), 1u);
}

}  // namespace
}  // namespace vexo
