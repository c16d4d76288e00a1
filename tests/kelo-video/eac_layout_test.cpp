// The cube-face placement of a two-track 360 file from its projection's mode values, and the
// orientation table the 360 views rely on.

#include "kelo-video/eac_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace kelo::video {
namespace {

struct LayoutCase {
  const char* name;
  std::uint32_t width, height, border, span;
  std::optional<std::uint32_t> side;  // absent: no layout
  std::uint32_t first_x = 0;
};

TEST(EacLayout, FaceSideAndBorderFromTheModeValues) {
  const LayoutCase cases[] = {
      {"a GoPro MAX track", 4096, 1344, 32, 1408, 1344, 32},
      {"a strip that fills the width", 4032, 1344, 32, 1408, 1344, 0},
      {"no border", 120, 40, 0, 40, 40, 0},
      {"a face lower than the picture", 4096, 2000, 32, 1408, 1344, 32},
      {"twice the border beyond the span", 4096, 1344, 800, 1408, std::nullopt},
      {"a face side of 0", 4096, 1344, 704, 1408, std::nullopt},
      {"an odd remainder", 4096, 1344, 32, 1407, std::nullopt},
      {"a face taller than the picture", 4096, 1000, 32, 1408, std::nullopt},
      {"a strip wider than the picture", 4000, 1344, 32, 1408, std::nullopt},
      // 2 x border wraps to 32 in 32 bits, which would read as the GoPro MAX track
      {"a border that wraps when doubled", 4096, 1344, 0x80000010u, 1408, std::nullopt},
      // 3 x side wraps to 0x20000000 in 32 bits, leaving an even remainder
      {"a strip that wraps when tripled", 0xFFFFFFFEu, 0xFFFFFFFFu, 0, 0x60000000u, std::nullopt},
      {"all zero", 0, 0, 0, 0, std::nullopt},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<EacLayout> l = eac_layout_for(c.width, c.height, c.border, c.span);
    ASSERT_EQ(l.has_value(), c.side.has_value());
    if (!l) continue;
    EXPECT_EQ(l->side, *c.side);
    EXPECT_EQ(l->step, *c.side);
    EXPECT_EQ(l->start, c.first_x);
    EXPECT_EQ(l->frame_width, c.width);
    EXPECT_EQ(l->frame_height, c.height);
    EXPECT_EQ(l->faces, eac_faces()) << "faces in face order";
  }
}

std::array<float, 3> cross(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

TEST(EacLayout, FacesFormOneConsistentCube) {
  // A mistyped sign or axis in the table would turn one face's picture into a mirror image or
  // point two faces the same way; the cube's six faces share one handedness.
  std::set<std::array<float, 3>> forwards;
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const EacFace& f = eac_faces()[i];
    EXPECT_EQ(f.id, i);
    EXPECT_EQ(f.track, i / 3);
    EXPECT_EQ(f.column, i % 3);
    const std::array<float, 3> n = cross(f.right, f.down);
    EXPECT_EQ(n, (std::array<float, 3>{-f.forward[0], -f.forward[1], -f.forward[2]}));
    forwards.insert(f.forward);
  }
  EXPECT_EQ(forwards.size(), 6u);
}

}  // namespace
}  // namespace kelo::video
