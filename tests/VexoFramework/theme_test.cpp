// Palettes, theme → palette mapping, and what installing a theme does to ImGui.
#include "VexoFramework/theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo::fw {
namespace {

using testing::HeadlessUi;

// Each row pairs a palette index and a slot with the colour expected there, so a shifted palette
// order or a slot mapped to the wrong field shows up as a mismatch.
TEST(Palette, SpotValuesAcrossTheTable) {
  struct Case {
    int palette;
    Slot slot;
    Color expected;
  };
  const Case cases[] = {
      {0, Slot::series_0, {0x1E, 0x3A, 0x8A, 0xFF}},  // Paper series 0
      {1, Slot::series_7, {0xFF, 0xA5, 0x5A, 0xFF}},  // Night series 7
      {2, Slot::text, {0xBC, 0xF5, 0xC9, 0xFF}},      // Oscilloscope text
      {3, Slot::accent, {0x1A, 0x6E, 0x52, 0xFF}},    // Lab accent
      {4, Slot::shadow, {0x02, 0x03, 0x05, 0x1A}},    // Draft shadow
      {1, Slot::shadow, {0x00, 0x00, 0x00, 0x78}},    // Night shadow
      {3, Slot::spare_28, {0xFF, 0xFF, 0xFF, 0xFF}},  // Lab spare_28
      {0, Slot::loss, {0xC0, 0x28, 0x22, 0xFF}},      // Paper loss
      {2, Slot::gain, {0x3D, 0xFF, 0x6E, 0xFF}},      // Oscilloscope gain
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kPalettes[c.palette].slot(c.slot), c.expected)
        << c.palette << "/" << static_cast<int>(c.slot);
  }
  // Comparing addresses proves that slot() returns the named member itself; a lookup handing back
  // a copy or a parallel table would pass the value checks above but fail here.
  EXPECT_EQ(&kPalettes[2].slot(Slot::text), &kPalettes[2].text);
  EXPECT_EQ(&kPalettes[4].slot(Slot::cursor), &kPalettes[4].cursor);
}

TEST(Palette, StylesDarknessAndOpacity) {
  // Both arrays are indexed by palette number, so they need one entry per palette, in the order of
  // kPalettes.
  const PlotStyle styles[] = {PlotStyle::Plain, PlotStyle::Plain, PlotStyle::Graticule,
                              PlotStyle::GraphPaper, PlotStyle::Ruled};
  const int dark[] = {0, 1, 1, 0, 0};
  for (int p = 0; p < kPaletteCount; ++p) {
    EXPECT_EQ(kPalettes[p].plot_style, styles[p]);
    EXPECT_EQ(kPalettes[p].dark, dark[p]);
    for (int s = 0; s < kSlotCount; ++s) {
      // Shadow is exempt because it is translucent by design: Night's has alpha 0x78. Every other
      // slot must be opaque in every palette.
      if (static_cast<Slot>(s) != Slot::shadow) {
        EXPECT_EQ(kPalettes[p].slot(static_cast<Slot>(s)).a, 0xFF) << p << "/" << s;
      }
    }
  }
}

TEST(Color, PremultipliedToStraightAlpha) {
  EXPECT_EQ(to_im_u32({0x1E, 0x3A, 0x8A, 0xFF}), IM_COL32(0x1E, 0x3A, 0x8A, 0xFF));
  // Half-transparent grey stored premultiplied is a full grey at half alpha for ImGui.
  EXPECT_EQ(to_im_u32({0x40, 0x40, 0x40, 0x80}), IM_COL32(0x80, 0x80, 0x80, 0x80));
  // Zero alpha leaves nothing to divide by when undoing the premultiplication, so the result has
  // to be plain transparent black.
  EXPECT_EQ(to_im_u32({0, 0, 0, 0}), IM_COL32(0, 0, 0, 0));
  // Alpha scales along with the colour channels, which keeps the result premultiplied. Halves
  // round up: 101 × 0.5 = 50.5 gives 51, and 255 × 0.5 = 127.5 gives 128.
  EXPECT_EQ(scaled({200, 101, 0, 255}, 0.5f), (Color{100, 51, 0, 128}));
}

TEST(Theme, PaletteIndexOfEveryTheme) {
  struct Case {
    Theme theme;
    std::optional<bool> system_dark;
    int index;
  };
  // Named themes ignore the desktop: Paper stays at 0 on a dark system and Night at 1 on a light
  // one. Only System reads the report, and no report counts as light.
  const Case cases[] = {
      {Theme::Paper, true, 0},      {Theme::Night, false, 1},
      {Theme::Oscilloscope, {}, 2}, {Theme::Lab, {}, 3},
      {Theme::Draft, {}, 4},        {Theme::System, true, 1},
      {Theme::System, false, 0},    {Theme::System, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(palette_index_for(c.theme, c.system_dark), c.index) << static_cast<int>(c.theme);
  }
}

TEST(Theme, DisplayNamesInBothLanguages) {
  ScopedLang lang(Lang::En);
  EXPECT_EQ(theme_display_name(Theme::Lab), "Lab (graph paper)");
  EXPECT_EQ(theme_display_name(Theme::Oscilloscope), "Oscilloscope");
  // The name is looked up on each call, so it follows a language switched midway.
  lang.set(Lang::Fr);
  EXPECT_EQ(theme_display_name(Theme::Paper), "Veltrane Papier");
  EXPECT_EQ(theme_display_name(Theme::Draft), "Brouillon (manuscrit)");
}

TEST(Theme, VisualsFollowPaletteAndButtonStyle) {
  const Palette& night = kPalettes[1];
  const Visuals filled = visuals_from_palette(night, ButtonStyle::Filled);
  EXPECT_TRUE(filled.dark);
  EXPECT_EQ(filled.inactive.fill, night.field_fill);
  EXPECT_EQ(filled.hovered.fill, night.hover_fill);
  EXPECT_EQ(filled.hovered.outline, night.border_strong);
  EXPECT_EQ(filled.active.fill, night.accent_tint);
  EXPECT_EQ(filled.open.foreground, night.accent);
  EXPECT_EQ(filled.extreme_fill, night.field_fill);
  const Visuals hairline = visuals_from_palette(night, ButtonStyle::Hairline);
  // Hairline buttons at rest are an outline with no fill; hovering brings back the same fill as
  // the filled style.
  EXPECT_EQ(hairline.inactive.fill.a, 0);
  EXPECT_EQ(hairline.inactive.outline, night.border);
  EXPECT_EQ(hairline.hovered.fill, night.hover_fill);
  // Decorated plot backgrounds show through a transparent plot widget.
  for (int p : {2, 3, 4}) {
    EXPECT_EQ(visuals_from_palette(kPalettes[p], ButtonStyle::Filled).extreme_fill.a, 0);
  }
}

TEST(Theme, FontSizeIsClampedWhenInstalledButKeptInTheMemo) {
  HeadlessUi ui;
  ui.settings.font_size = 30;
  ui.frame({});
  const TextStyles& t = ui.fw().text_styles;
  // The request of 30 is cut to 24, and the other sizes derive from the clamped body: heading 24 +
  // 3, small 24 − 2, monospace 24 − 1. Micro is 10.
  EXPECT_EQ(t.body.size, 24);
  EXPECT_EQ(t.heading.size, 27);
  EXPECT_EQ(t.heading.family, Family::GeistSemiBold);
  EXPECT_EQ(t.small.size, 22);
  EXPECT_EQ(t.monospace.size, 23);
  EXPECT_EQ(t.micro.size, 10);
  // The memo keeps the requested 30, not the installed 24; comparing a stored 24 with the setting
  // would find a difference on every frame and reinstall without end.
  EXPECT_EQ(ui.fw().applied->font_size, 30);
  // Installing a theme asks for another frame at once, hence a delay of zero.
  EXPECT_EQ(ui.fw().take_repaint_request(), 0.0);
  ui.frame({});
  EXPECT_TRUE(std::isinf(ui.fw().take_repaint_request()));  // nothing to do the next frame
  ui.settings.font_size = 5;
  ui.frame({});
  // The floor of 9 holds for small as well as body: 9 − 2 would give 7.
  EXPECT_EQ(ui.fw().text_styles.small.size, 9);
  EXPECT_EQ(ui.fw().text_styles.body.size, 9);
}

TEST(Theme, ScaleIsClampedIntoTheZoomFactor) {
  struct Case {
    float scale;
    float zoom;
  };
  // Finite scales are clamped to 0.5 through 2. Infinity and NaN fall back to 1, so infinity does
  // not land on the upper limit.
  const Case cases[] = {{3.0f, 2.0f},
                        {0.2f, 0.5f},
                        {std::numeric_limits<float>::infinity(), 1.0f},
                        {std::nanf(""), 1.0f},
                        {1.25f, 1.25f}};
  for (const auto& c : cases) {
    HeadlessUi ui;
    ui.settings.scale = c.scale;
    ui.frame({});
    EXPECT_FLOAT_EQ(ui.fw().zoom, c.zoom) << c.scale;
  }
}

TEST(Theme, FontSizeChangeLeavesTheZoomAlone) {
  HeadlessUi ui;
  ui.settings.scale = 1.5f;
  ui.frame({});
  // 1.1 differs from the 1.5 in the settings, so a font change that also rewrote the zoom would be
  // caught.
  ui.fw().zoom = 1.1f;  // as if the zoom factor had been set elsewhere
  ui.settings.font_size = 15;
  ui.frame({});
  EXPECT_FLOAT_EQ(ui.fw().zoom, 1.1f);
  EXPECT_EQ(ui.fw().text_styles.body.size, 15);
}

TEST(Theme, SystemThemeFollowsTheDesktopReport) {
  HeadlessUi ui(Settings{Theme::System});
  ui.frame({});
  // With no desktop report yet, System resolves to the light palette.
  EXPECT_EQ(current_palette_index(), 0);
  // The settings do not change here, so the resolved palette must be part of what decides a
  // reinstall.
  ui.fw().system_dark = true;
  ui.frame({});
  EXPECT_EQ(current_palette_index(), 1);
  EXPECT_TRUE(ui.fw().prefers_dark);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_WindowBg]),
            to_im_u32(kPalettes[1].window_fill));
}

TEST(Theme, ReappliesWhenTheProcessPaletteWasChangedBehindIt) {
  HeadlessUi ui(Settings{Theme::Lab});
  ui.frame({});
  // The settings still match the memo after this, so the next frame restores Lab only by also
  // checking the process-wide index.
  set_current_palette_index(0);
  ui.frame({});
  EXPECT_EQ(current_palette_index(), 3);
}

}  // namespace
}  // namespace vexo::fw

// Large meshes (plots) need 32-bit draw indices, so ImGui is built with our configuration.
static_assert(sizeof(ImDrawIdx) == 4);
