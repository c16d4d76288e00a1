// The processor renderer: where a view looks, the work bands, the tracks a view needs, and
// that a kept table renders the picture the direct samplers give.

#include "video360/render_360.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kelo-video/eac_layout.h"
#include "synthetic_frames.h"

namespace vexo {
namespace {

const kelo::video::EacLayout& layout() {
  static const kelo::video::EacLayout l = *kelo::video::eac_layout_for(784, 256, 8, 272);
  return l;
}

TEST(RowBandItems, FourRowsEachTheLastOneShorter) {
  struct Case {
    std::uint32_t w, h;
    std::vector<std::array<std::uint32_t, 2>> bands;
  };
  const Case cases[] = {
      {16, 16, {{0, 4}, {4, 4}, {8, 4}, {12, 4}}},
      {16, 10, {{0, 4}, {4, 4}, {8, 2}}},
      {16, 3, {{0, 3}}},
      {16, 0, {}},
      {0, 16, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    std::vector<std::array<std::uint32_t, 2>> got;
    for (const RowBand& b : row_band_items(c.w, c.h)) got.push_back({b.first_row, b.rows});
    EXPECT_EQ(got, c.bands);
  }
}

TEST(TracksForView, OnlyTheTracksTheWidenedViewReaches) {
  struct Case {
    const char* name;
    ViewAngles angles;
    std::optional<Quat> orientation;
    std::array<bool, 2> want;
  };
  const Case cases[] = {
      {"a narrow view at the front face", {0, 0, 30}, std::nullopt, {true, false}},
      {"a narrow view at the back face", {180, 0, 30}, std::nullopt, {false, true}},
      {"looking down", {0, 90, 40}, std::nullopt, {false, true}},
      {"between front and right", {45, 0, 80}, std::nullopt, {true, false}},
      {"a wide view reaches top and bottom", {0, 0, 120}, std::nullopt, {true, true}},
      // 175 + 10 would pass a half turn and look backwards; clamped to 179 it sees the sides
      {"a widened fov stays below a half turn", {0, 0, 175}, std::nullopt, {true, true}},
      {"the orientation turns the view", {0, 0, 30}, Quat{0, 0, 1, 0}, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tracks_for_view(layout(), c.angles, 640, 360, c.orientation), c.want);
  }
  // A layout with no faces finds nothing, so both tracks stay decoded.
  EXPECT_EQ(tracks_for_view(kelo::video::EacLayout{}, {0, 0, 30}, 640, 360, std::nullopt),
            (std::array<bool, 2>{true, true}));
}

std::array<int, 3> centre_rgb(const RgbaImage& img) {
  const std::size_t at = (std::size_t{img.height / 2} * img.width + img.width / 2) * 4;
  return {img.pixels[at], img.pixels[at + 1], img.pixels[at + 2]};
}
std::array<int, 3> as_bytes(const Rgb& c) {
  std::array<int, 3> b{};
  for (int i = 0; i < 3; ++i) b[i] = static_cast<int>(c[i] * 255 + 0.5f);
  return b;
}
void expect_within_one(std::array<int, 3> got, std::array<int, 3> want) {
  for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(got[i] - want[i]), 1) << "channel " << i;
}

TEST(Render360, TheViewCentreLooksWhereTheAnglesSay) {
  const Frames frames = testing360::textured_frames(784, 256, 2);
  // The centre of a 17 x 17 picture is the view's own axis: a face's middle texel.
  struct Case {
    const char* name;
    ViewAngles angles;
    std::uint64_t track;
    float x;
  };
  const Case cases[] = {
      {"ahead: front face", {0, 0, 10}, 0, 392},
      {"positive yaw: right face", {90, 0, 10}, 0, 648},
      {"negative yaw: left face", {-90, 0, 10}, 0, 136},
      {"behind: back face", {180, 0, 10}, 1, 392},
      {"positive pitch: bottom face", {0, 90, 10}, 1, 136},
      {"negative pitch: top face", {0, -90, 10}, 1, 648},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewCache cache;
    for (int request = 0; request < 3; ++request) {  // direct, building, through the table
      const auto img = render_360_views_eac(cache, layout(), frames, c.angles, 17, 17, std::nullopt,
                                            std::nullopt);
      ASSERT_TRUE(img);
      expect_within_one(centre_rgb(*img), as_bytes(nv12_bilinear_rgb(frames[c.track], c.x, 128)));
    }
  }
  // The light proxy: front lens left, rear lens right.
  const Frames lrv = testing360::textured_frames(512, 256, 1);
  for (const auto& [yaw, x] : {std::pair{0.0f, 128.0f}, std::pair{180.0f, 384.0f}}) {
    ViewCache cache;
    const auto img = render_360_views(cache, lrv, 17, 17, {yaw, 0, 10}, std::nullopt);
    ASSERT_TRUE(img);
    expect_within_one(centre_rgb(*img), as_bytes(nv12_bilinear_rgb(lrv[0], x, 128)));
  }
}

TEST(Render360, ALightProxyWithoutPixelsGivesNothing) {
  ViewCache cache;
  Frames frames;
  EXPECT_FALSE(render_360_views(cache, frames, 64, 32, {}, std::nullopt));
  frames.push_back(kelo::video::Nv12Frame{});
  frames[0].width = 64;
  frames[0].height = 32;
  EXPECT_FALSE(render_360_views(cache, frames, 64, 32, {}, std::nullopt)) << "no bytes";
  frames[0].data = kelo::video::FrameBytes(64 * 32);
  EXPECT_FALSE(render_360_views(cache, frames, 64, 32, {}, std::nullopt)) << "no chroma";
  EXPECT_TRUE(cache.seen.empty());
}

// The largest difference of one colour byte between two pictures, and whether alpha held.
int max_difference(const RgbaImage& a, const RgbaImage& b) {
  EXPECT_EQ(a.pixels.size(), b.pixels.size());
  int worst = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (i % 4 == 3) {
      EXPECT_EQ(a.pixels[i], 255);
      continue;
    }
    worst = std::max(worst, std::abs(a.pixels[i] - b.pixels[i]));
  }
  return worst;
}

TEST(Render360, AKeptTableRendersWhatTheSamplersGive) {
  const Frames frames = testing360::textured_frames(784, 256, 2);
  SeamOffsets seams{};
  for (const int face : {0, 2, 3, 5}) seams[face] = {1, 131};
  const std::vector<std::uint8_t> profile{6, 9, 12, 6, 9, 12, 6, 9};
  const StitchInput stitch{seams, {profile, 1.0f}};
  struct Case {
    const char* name;
    ViewAngles angles;
    bool stitched;
  };
  const Case cases[] = {
      {"the front face", {0, 0, 60}, false},
      {"across front, right and top", {40, -30, 100}, false},
      {"over a seam, no seam data", {-90, 10, 90}, false},
      {"over a seam, stitched", {-90, 10, 90}, true},
      {"down and round, stitched", {150, 60, 120}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<StitchInput> s = c.stitched ? std::optional(stitch) : std::nullopt;
    ViewCache cache;
    const auto direct =
        render_360_views_eac(cache, layout(), frames, c.angles, 160, 90, s, std::nullopt);
    render_360_views_eac(cache, layout(), frames, c.angles, 160, 90, s, std::nullopt);
    const auto tabled =
        render_360_views_eac(cache, layout(), frames, c.angles, 160, 90, s, std::nullopt);
    ASSERT_EQ(cache.tables.size(), 1u);
    // The two paths may round a face position differently (the row's face hint differs
    // where the table left cells to render time), never by more than a level.
    EXPECT_LE(max_difference(*direct, *tabled), 1);
  }
}

}  // namespace
}  // namespace vexo
