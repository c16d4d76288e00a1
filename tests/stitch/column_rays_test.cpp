// The split directions must be texel_direction's to the bit: the seam search picks its
// overlap widths by them, and a last-bit change can move a direction into the next sector.

#include "stitch/column_rays.h"

#include <gtest/gtest.h>

#include <vector>

#include "kelo-video/eac_layout.h"

namespace vexo {
namespace {

TEST(ColumnRays, EqualTexelDirectionEverywhere) {
  kelo::video::EacLayout short_band = *kelo::video::eac_layout_for(784, 256, 8, 272);
  short_band.frame_height = 100;  // shorter than a face: the top edge is 0
  const struct {
    const char* name;
    kelo::video::EacLayout layout;
    float x_step;
  } cases[] = {
      {"fixture band", *kelo::video::eac_layout_for(784, 256, 8, 272), 0.37f},
      {"camera band", *kelo::video::eac_layout_for(4096, 1344, 32, 1408), 1.37f},
      {"band shorter than a face", short_band, 0.37f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& layout = c.layout;
    const auto side = static_cast<float>(layout.side);
    const auto top = static_cast<float>(kelo::proj::face_top(layout));
    std::vector<float> ys = {top - 0.5f, top, top + side - 0.01f, top + side, -1.0f};
    for (int r = 0; r < 96; ++r) ys.push_back((static_cast<float>(r) + 0.5f) * side / 96);
    std::vector<float> xs;
    for (float x = -2; x < static_cast<float>(layout.frame_width) + 2; x += c.x_step)
      xs.push_back(x);
    for (const auto& face : layout.faces) {  // the edges themselves
      const auto x0 = static_cast<float>(kelo::proj::face_left(layout, face));
      xs.insert(xs.end(), {x0, x0 + side, x0 + side - 0.001f});
    }
    int checked = 0;
    for (std::uint64_t track = 0; track < 3; ++track) {
      for (const float x : xs) {
        const auto column = column_ray(layout, track, x);
        for (const float y : ys) {
          const auto want = kelo::proj::texel_direction(layout, track, x, y);
          const auto row = row_tangent(layout, y);
          ASSERT_EQ(want.has_value(), column && row) << track << " " << x << " " << y;
          if (!want) continue;
          const kelo::proj::Vec3 got = texel_ray(*column, *row);
          for (int k = 0; k < 3; ++k)
            ASSERT_EQ(got[k], (*want)[k]) << track << " " << x << " " << y << " " << k;
          ++checked;
        }
      }
    }
    EXPECT_GT(checked, 1000);
  }
}

}  // namespace
}  // namespace vexo
