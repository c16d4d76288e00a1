// Contrast of colours, and the text colour chosen for a ground.
#include "VexoFramework/color.h"

#include <gtest/gtest.h>

#include "VexoFramework/palette.h"

namespace vexo::fw {
namespace {

TEST(ColorContrast, KnownPairs) {
  struct Case {
    Color a, b;
    double ratio;
  };
  const Case cases[] = {
      {opaque(0, 0, 0), opaque(255, 255, 255), 21.0},
      {opaque(255, 255, 255), opaque(0, 0, 0), 21.0},  // order does not matter
      {opaque(128, 128, 128), opaque(128, 128, 128), 1.0},
      {opaque(0x77, 0x77, 0x77), opaque(255, 255, 255), 4.48},  // the usual grey at the limit
      {opaque(255, 0, 0), opaque(255, 255, 255), 4.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(contrast_ratio(c.a, c.b), c.ratio, 0.01);
}

TEST(ColorContrast, TextOnAnyGroundReadsAtFourAndAHalf) {
  // Greys and pure hues at every level, the hardest grounds for a black-or-white choice,
  // then every colour the palettes give.
  for (int v = 0; v <= 255; ++v) {
    const auto b = static_cast<std::uint8_t>(v);
    for (const Color ground : {opaque(b, b, b), opaque(b, 0, 0), opaque(0, b, 0), opaque(0, 0, b),
                               opaque(b, b, 0), opaque(0, b, b)}) {
      EXPECT_GE(contrast_ratio(text_color_on(ground), ground), 4.5) << v;
    }
  }
  for (const Palette& p : kPalettes) {
    for (int s = 0; s < kSlotCount; ++s) {
      const Color ground = p.slot(static_cast<Slot>(s));
      if (ground.a != 255) continue;
      EXPECT_GE(contrast_ratio(text_color_on(ground), ground), 4.5) << s;
    }
  }
  EXPECT_EQ(text_color_on(opaque(250, 250, 250)), opaque(0, 0, 0));
  EXPECT_EQ(text_color_on(opaque(20, 20, 40)), opaque(255, 255, 255));
}

}  // namespace
}  // namespace vexo::fw
