// The embedded icon set and fonts: lookup, fallback, rasterising and tinting, and the
// faces baked from the first frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/fonts.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo::fw {
namespace {

using testing::HeadlessUi;

// Each name must be strictly below the next, which rules out duplicates as well as disorder. The
// count is exact, so adding or removing an icon means updating it here.
TEST(Icons, SetIsSortedCompleteAndWhiteStroked) {
  ASSERT_EQ(icon_count(), 126u);
  for (std::size_t i = 1; i < icon_count(); ++i) {
    EXPECT_LT(icon_name_at(i - 1), icon_name_at(i));
  }
  for (std::size_t i = 0; i < icon_count(); ++i) {
    const auto svg = icon_svg(icon_name_at(i));
    // Stops the test before the optional is dereferenced below.
    ASSERT_TRUE(svg.has_value());
    // One grid and one stroke width keep the icons equally heavy at a given size: at 28 pixels a
    // stroke is 2 * 28 / 24, about 2.3 pixels wide.
    EXPECT_NE(svg->find("viewBox=\"0 0 24 24\""), std::string_view::npos) << icon_name_at(i);
    EXPECT_NE(svg->find("stroke-width=\"2\""), std::string_view::npos) << icon_name_at(i);
  }
}

TEST(Icons, LookupIsExactAndUnlockIsTheOpenPadlock) {
  const auto unlock = lookup_icon("unlock");
  ASSERT_TRUE(unlock.has_value());
  EXPECT_EQ(unlock->uri, "bytes://lucide/unlock.svg");
  EXPECT_NE(unlock->svg.find("lock-open"), std::string_view::npos);
  // Neither letter case nor surrounding spaces are normalised, so both of these miss.
  EXPECT_FALSE(lookup_icon("Search").has_value());
  EXPECT_FALSE(lookup_icon(" search").has_value());
  // "lock-open" occurs inside the drawing found under "unlock" but is not itself a key of the set.
  EXPECT_FALSE(icon_svg("lock-open").has_value());
  // The fallback has to be in the set, since unknown names resolve to it.
  EXPECT_TRUE(lookup_icon(kFallbackIcon).has_value());
  // The three icons of the newer release.
  for (const char* n : {"history", "shield-x", "undo-2"}) {
    EXPECT_NE(icon_svg(n)->find("v1.41"), std::string_view::npos) << n;
  }
}

TEST(Icons, RasterisedWhiteAtTheAskedSize) {
  const RgbaImage img = rasterize_icon(*icon_svg("zoom-in"), 28);
  ASSERT_EQ(img.width, 28);
  std::size_t opaque = 0;
  // Pixels are four bytes each with alpha last; only nearly opaque ones are checked, which leaves
  // out the soft edges of the strokes.
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    if (img.pixels[i + 3] > 200) {
      ++opaque;
      EXPECT_EQ(img.pixels[i], 255);  // the stroke is white: the tint makes its colour
      EXPECT_EQ(img.pixels[i + 2], 255);
    }
  }
  // Of 784 pixels, between 41 and 391 must be opaque: neither a blank image nor a filled square
  // passes.
  EXPECT_GT(opaque, 40u);
  EXPECT_LT(opaque, 28u * 28u / 2);
  // Input that does not parse gives an image without pixels.
  EXPECT_TRUE(rasterize_icon("not svg", 16).pixels.empty());
}

TEST(Icons, UnknownNamesShowTheFallbackAndTexturesAreCachedPerSize) {
  HeadlessUi ui;
  ImTextureID zoom_in = nullptr;
  ui.frame([&] {
    const Color accent = current_palette().accent;
    // The capital letter makes this name unknown, and the returned image carries the name of the
    // icon really shown.
    const Image a = icon_image("Search", 14, accent);
    EXPECT_EQ(a.name, "circle-help");
    const Image b = icon_image("circle-help", 14, accent);
    EXPECT_EQ(a.texture, b.texture);
    const Image c = icon_image("zoom-in", 14, accent);
    EXPECT_EQ(c.size.x, 14);
    EXPECT_EQ(c.tint, to_im_u32(accent));
    EXPECT_NE(c.texture, a.texture);
    zoom_in = c.texture;
    EXPECT_NE(icon_image("zoom-in", 28, accent).texture, c.texture);
    // Colour is not part of the cache key: the white texture is shared and the tint travels in the
    // returned image.
    EXPECT_EQ(icon_image("zoom-in", 14, current_palette().text).texture, c.texture);
  });
  // circle-help at 14, zoom-in at 14 and zoom-in at 28; the unknown name adds no entry of its own.
  EXPECT_EQ(ui.fw().icons.size(), 3u);
  const RgbaImage* img = ui.textures().image(zoom_in);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width, 14);
}

TEST(Icons, TintFollowsTheThemeAndZoomScalesTheImage) {
  HeadlessUi ui;
  Image before, after;
  ui.frame([&] { before = icon_image("zoom-in", 14, current_palette().accent); });
  ui.settings.theme = Theme::Night;
  ui.settings.scale = 1.5f;
  // An empty frame lets the new theme and scale take effect before the icon is asked for again.
  ui.frame({});
  ui.frame([&] { after = icon_image("zoom-in", 14, current_palette().accent); });
  EXPECT_EQ(before.tint, to_im_u32(kPalettes[0].accent));
  EXPECT_EQ(after.tint, to_im_u32(kPalettes[1].accent));
  // 14 points at a scale of 1.5.
  EXPECT_EQ(after.size.x, 21);
}

TEST(Fonts, DefinitionsRegisterFiveFacesWithFallbacks) {
  const FontDefinitions defs = install_fonts();
  const struct {
    const char* name;
    std::size_t bytes;
  } faces[] = {{"Geist", 126048},
               {"Geist-Medium", 127660},
               {"Geist-SemiBold", 127872},
               {"GeistMono", 148516},
               {"GeistMono-Medium", 149328}};
  for (const auto& f : faces) {
    const FontFace* face = defs.face(f.name);
    ASSERT_NE(face, nullptr) << f.name;
    // The exact byte counts pin the embedded files, so replacing a font means updating this table.
    EXPECT_EQ(face->size, f.bytes) << f.name;
  }
  // The order matters: the first face is the main one and the next supplies the glyphs it lacks.
  EXPECT_EQ(defs.families.at(Family::Proportional),
            (std::vector<std::string>{"Geist", "DejaVuSans"}));
  EXPECT_EQ(defs.families.at(Family::GeistSemiBold),
            (std::vector<std::string>{"Geist-SemiBold", "DejaVuSans"}));
  EXPECT_EQ(defs.families.at(Family::GeistMonoMedium),
            (std::vector<std::string>{"GeistMono-Medium", "DejaVuSansMono"}));
  EXPECT_EQ(semibold_font(14), (FontId{14, Family::GeistSemiBold}));
  EXPECT_EQ(mono_medium_font(10.5f).family, Family::GeistMonoMedium);
}

TEST(Fonts, BakedFromTheFirstFrameWithTheGlyphsTheTextsUse) {
  HeadlessUi ui;
  // The checks run inside the frame callback; this flag shows that it ran to its end.
  bool checked = false;
  ui.frame([&] {
    FontLibrary& lib = *ui.fw().fonts;
    for (FontId id : {ui.fw().text_styles.body, ui.fw().text_styles.heading, semibold_font(14),
                      medium_font(12), mono_medium_font(10.5f), mono_medium_font(11)}) {
      EXPECT_TRUE(lib.has_baked(id)) << static_cast<int>(id.family) << " " << id.size;
    }
    ImFont* body = font(TextStyle::Body);
    EXPECT_FLOAT_EQ(body->FontSize, 13);
    EXPECT_NE(std::string(body->ConfigData->Name).find("Geist"), std::string::npos);
    // rfind with position 0 tests for a prefix, so the name must begin with the face.
    EXPECT_EQ(std::string(font(TextStyle::Heading)->ConfigData->Name).rfind("Geist-SemiBold", 0),
              0u);
    EXPECT_EQ(std::string(font(TextStyle::Monospace)->ConfigData->Name).rfind("GeistMono", 0), 0u);
    for (ImWchar c :
         {u'é', u'«', u'»', u'“',      u'”', u'—', u'\u2212', u'·', u'…', u'•', u'↑', u'↓',
          u'≤', u'×', u'°', u'\u00A0', u'Œ', u'σ', u'τ',      u'χ', u'β', u'√', u'★'}) {
      // FindGlyph would return a substitute for a missing character; this variant returns null,
      // which exposes the gap.
      EXPECT_NE(body->FindGlyphNoFallback(c), nullptr) << static_cast<int>(c);
    }
    // A symbol Geist lacks still comes from the fallback face.
    EXPECT_NE(body->FindGlyphNoFallback(u'☀'), nullptr);
    checked = true;
  });
  EXPECT_TRUE(checked);
}

TEST(Fonts, NewSizeIsBakedAtTheNextFrameAndZoomRebakes) {
  HeadlessUi ui;
  // The first request still gets a usable font, but the exact size is only guaranteed from the
  // next frame.
  ui.frame([] { EXPECT_NE(font(FontId{31, Family::Proportional}), nullptr); });
  ui.frame([&] {
    EXPECT_TRUE(ui.fw().fonts->has_baked({31, Family::Proportional}));
    EXPECT_FLOAT_EQ(font(FontId{31, Family::Proportional})->FontSize, 31);
  });
  ui.settings.scale = 2.0f;
  ui.frame({});
  // The body size of 13 times the scale of 2.
  ui.frame([] { EXPECT_FLOAT_EQ(font(TextStyle::Body)->FontSize, 26); });
}

TEST(LocalizedText, PaintsFrenchNotationAndReturnsItsRectangle) {
  HeadlessUi ui;
  ScopedLang lang(Lang::Fr);
  ui.frame([] {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const FontId f{13, Family::Proportional};
    // With these alignments the point is the middle of the right edge, so the text extends
    // leftwards from x = 100.
    const ImRect r = paint_localized_text(dl, {100, 100}, {Align::Max, Align::Center},
                                          std::string("-0.5"), f, IM_COL32_WHITE);
    // The hyphen becomes U+2212 and the point a comma. The literal is split because a hex escape
    // takes every hex digit that follows, so the 0 would otherwise be read as part of it.
    const ImVec2 expected = text_size(font(f),
                                      "\xE2\x88\x92"
                                      "0,5");
    EXPECT_FLOAT_EQ(r.GetWidth(), expected.x);
    EXPECT_FLOAT_EQ(r.Max.x, 100);
    EXPECT_FLOAT_EQ(r.GetCenter().y, 100);
    // A number goes through the same notation as a string: 2.5 is measured as "2,5".
    const ImRect n = paint_localized_text(dl, {0, 0}, {}, 2.5, f, IM_COL32_WHITE);
    EXPECT_FLOAT_EQ(n.GetWidth(), text_size(font(f), "2,5").x);
  });
}

}  // namespace
}  // namespace vexo::fw
