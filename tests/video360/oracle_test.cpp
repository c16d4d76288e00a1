// The processor's views against ffmpeg's v360 filter on the same frames: views straight at
// faces, across seams, up, down and into cube corners, first drawn directly and then through
// the cached ray table.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kelo-video/eac_layout.h"
#include "testing/v360_oracle.h"
#include "video360/render_360.h"

namespace vexo {
namespace {

using oracle::OracleView;

struct Bars {
  double whole = 32, away_from_edges = 40;  // dB
};

// Our picture against the oracle's, overall and outside `edges`.
void expect_close(const oracle::RgbPicture& want, const RgbaImage& got,
                  const std::vector<bool>& edges, const std::string& what) {
  ASSERT_EQ(got.width, want.width) << what;
  ASSERT_EQ(got.height, want.height) << what;
  const auto whole = oracle::psnr_rgba(want, got.pixels);
  const auto away = oracle::psnr_rgba(want, got.pixels, &edges);
  ASSERT_TRUE(whole && away) << what;
  const Bars bars;
  EXPECT_GE(*whole, bars.whole) << what;
  EXPECT_GE(*away, bars.away_from_edges) << what;
  std::printf("%-40s %6.2f dB overall, %6.2f dB away from edges\n", what.c_str(), *whole, *away);
}

std::string describe(const OracleView& v, const char* path) {
  return std::string(path) + " yaw " + std::to_string(static_cast<int>(v.yaw)) + " pitch " +
         std::to_string(static_cast<int>(v.pitch)) + " fov " +
         std::to_string(static_cast<int>(v.fov)) + " " + std::to_string(v.width) + "x" +
         std::to_string(v.height);
}

TEST(OracleViews, CubeFrameMatchesFfmpeg) {
  const auto layout =
      kelo::video::eac_layout_for(oracle::kTrackWidth, oracle::kTrackHeight, 8, 272);
  ASSERT_TRUE(layout);
  const Frames frames = oracle::read_eac_tracks();
  ASSERT_EQ(frames.size(), 2u);
  const OracleView views[] = {
      {0, 0, 90, 320, 180},         // the front face's middle
      {-45, 0, 90, 320, 180},       // the seam between the left and front faces
      {45, 10, 90, 320, 180},       // front and right, a little down
      {180, 0, 90, 320, 180},       // the back face, across the two tracks' rows
      {90, 45, 90, 320, 180},       // the right face and the bottom one
      {0, -85, 100, 320, 180},      // up
      {30, 85, 100, 320, 180},      // down
      {45, -35.26, 70, 240, 240},   // into the corner of front, right and top
      {-135, 35.26, 70, 240, 240},  // into the corner of back, left and bottom
      {120, -20, 150, 400, 200},    // wide, over four faces
      {-100, 10, 30, 200, 150},     // narrow, inside the left face
  };
  ViewCache cache;
  for (const OracleView& v : views) {
    const auto want = oracle::oracle_eac_view(v);
    ASSERT_TRUE(want) << "ffmpeg gave no view";
    const auto edges = oracle::eac_edge_mask(v);
    const ViewAngles angles{static_cast<float>(v.yaw), static_cast<float>(v.pitch),
                            static_cast<float>(v.fov)};
    // The first request draws directly, the second builds the view's table.
    for (const char* path : {"direct", "table"}) {
      const auto got = render_360_views_eac(cache, *layout, frames, angles, v.width, v.height,
                                            std::nullopt, std::nullopt);
      ASSERT_TRUE(got) << describe(v, path);
      expect_close(*want, *got, edges, describe(v, path));
    }
  }
}

TEST(OracleViews, DualFisheyeMatchesFfmpeg) {
  auto lrv = oracle::read_nv12_frame(oracle::video360_fixture("lrv.nv12"), oracle::kLrvWidth,
                                     oracle::kLrvHeight);
  ASSERT_TRUE(lrv);
  Frames frames;
  frames.push_back(std::move(*lrv));
  const OracleView views[] = {
      {0, 0, 90, 320, 180},       // the front lens's middle
      {180, 0, 90, 320, 180},     // the rear lens's middle
      {90, 0, 90, 320, 180},      // across the line between the lenses
      {-60, -60, 100, 320, 180},  // up and left, both lenses
      {20, 80, 60, 200, 200},     // down
  };
  ViewCache cache;
  for (const OracleView& v : views) {
    const auto want = oracle::oracle_lrv_view(v);
    ASSERT_TRUE(want) << "ffmpeg gave no view";
    const auto seam = oracle::lens_seam_mask(v);
    const ViewAngles angles{static_cast<float>(v.yaw), static_cast<float>(v.pitch),
                            static_cast<float>(v.fov)};
    for (const char* path : {"direct", "table"}) {
      const auto got = render_360_views(cache, frames, v.width, v.height, angles, std::nullopt);
      ASSERT_TRUE(got) << describe(v, path);
      expect_close(*want, *got, seam, describe(v, path));
    }
  }
}

}  // namespace
}  // namespace vexo
