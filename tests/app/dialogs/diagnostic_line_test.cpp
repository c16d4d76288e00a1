// A diagnostics line in headless frames: the label in the current language and dimmed, the
// value in the monospace font, drawn in the palette's error colour only when it is a warning,
// in every theme.
#include "app/dialogs/diagnostic_line.h"

#include <gtest/gtest.h>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/widgets/paint.h"
#include "app/frame_lookup_support.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

void diag_line_frame(HeadlessUi& ui, bool warning) {
  ui.frame([&] {
    ImGui::SetNextWindowPos({20, 20});
    ImGui::SetNextWindowSize({500, 200});
    ImGui::Begin("diag_line_host");
    diagnostic_line("Moteur vidéo", "Video engine", "absent (libmpv)",
                    fw::context().text_styles.monospace, warning);
    ImGui::End();
  });
}

TEST(DiagnosticLine, WarningValuesTakeTheErrorColourInEveryTheme) {
  for (const fw::Theme theme :
       {fw::Theme::Paper, fw::Theme::Night, fw::Theme::Oscilloscope, fw::Theme::Lab}) {
    SCOPED_TRACE(static_cast<int>(theme));
    ScopedLang fr(Lang::Fr);
    HeadlessUi ui;
    ui.settings.theme = theme;
    for (const bool warning : {false, true}) {
      SCOPED_TRACE(warning);
      diag_line_frame(ui, warning);
      diag_line_frame(ui, warning);
      const fw::Palette& pal = fw::current_palette();
      const std::vector<ImRect> value = testing::text_rects(ui, "absent (libmpv)");
      const std::vector<ImRect> label = testing::text_rects(ui, "Moteur vidéo");
      ASSERT_EQ(value.size(), 1u);
      ASSERT_EQ(label.size(), 1u);
      EXPECT_LT(label[0].Max.x, value[0].Min.x);  // one line, label first
      EXPECT_NEAR(label[0].GetCenter().y, value[0].GetCenter().y, 4.0f);
      const ImU32 error = fw::widget_color(pal.slot(fw::Slot::loss));
      const ImU32 normal = fw::widget_color(pal.text);
      EXPECT_EQ(ui.count_vertices(error, value[0]) > 0, warning);
      EXPECT_EQ(ui.count_vertices(normal, value[0]) > 0, !warning);
      EXPECT_GT(ui.count_vertices(fw::widget_color(pal.text_muted), label[0]), 0u);
    }
  }
  // The Paper theme's error colour is a red.
  const fw::Color paper = fw::kPalettes[fw::palette_index_for(fw::Theme::Paper, std::nullopt)].loss;
  EXPECT_GT(paper.r, 2 * paper.g);
  EXPECT_GT(paper.r, 2 * paper.b);
}

TEST(DiagnosticLine, TheLabelFollowsTheLanguage) {
  ScopedLang en(Lang::En);
  HeadlessUi ui;
  diag_line_frame(ui, false);
  diag_line_frame(ui, false);
  EXPECT_EQ(testing::text_rects(ui, "Video engine").size(), 1u);
  EXPECT_TRUE(testing::text_rects(ui, "Moteur vidéo").empty());
}

}  // namespace
}  // namespace vexo
