// GPU views against ffmpeg's v360 of the same fixture: the same bars as the processor's,
// 32 dB over the whole view and 40 dB away from face edges (or the line between the lenses).
#include <epoxy/gl.h>

#include <cstdio>

#include "gl_test_context.h"
#include "kelo-video/eac_layout.h"
#include "testing/v360_oracle.h"

namespace vexo {
namespace {

using oracle::OracleView;

// Renders one oracle view into an offscreen target of the view's own size, so the read-back lines
// up with the ffmpeg picture pixel for pixel. When the target can't be made, the expectation
// records the failure and an empty picture is returned.
std::vector<std::uint8_t> gpu_view(const std::shared_ptr<Video360Gpu>& gpu, const OracleView& v) {
  auto target = fw::gl::OffscreenTarget::create(v.width, v.height, false);
  EXPECT_TRUE(target.ok());
  if (!target.ok()) return {};
  Paint360 paint;
  paint.gpu = gpu;
  paint.yaw = static_cast<float>(v.yaw);
  paint.pitch = static_cast<float>(v.pitch);
  paint.fov = static_cast<float>(v.fov);
  // Aspect is height over width, so a 320 × 180 view gives 0.5625.
  paint.aspect = static_cast<float>(v.height) / static_cast<float>(v.width);
  return gltest::draw_view(*target, paint);
}

// Scores one view twice, over every pixel and with the `edges` mask applied, because the two
// scores have different bars. The ASSERT returns only from this helper, so the calling loop still
// goes on to its next view.
void expect_near_oracle(const oracle::RgbPicture& want, const std::vector<std::uint8_t>& got,
                        const std::vector<bool>& edges, const OracleView& v) {
  const auto whole = oracle::psnr_rgba(want, got);
  const auto away = oracle::psnr_rgba(want, got, &edges);
  ASSERT_TRUE(whole && away) << v.yaw << " " << v.pitch;
  EXPECT_GE(*whole, 32.0) << v.yaw << " " << v.pitch << " " << v.fov;
  EXPECT_GE(*away, 40.0) << v.yaw << " " << v.pitch << " " << v.fov;
  std::printf("gpu yaw %7.2f pitch %7.2f fov %5.1f: %6.2f dB overall, %6.2f dB away\n", v.yaw,
              v.pitch, v.fov, *whole, *away);
}

using OracleGlTest = gltest::GlTest;

TEST_F(OracleGlTest, CubeViewsMatchFfmpeg) {
  auto gpu = gltest::make_gpu();
  ASSERT_TRUE(gpu);
  const std::vector<kelo::video::Nv12Frame> frames = oracle::read_eac_tracks();
  ASSERT_EQ(frames.size(), 2u);
  const auto layout =
      kelo::video::eac_layout_for(oracle::kTrackWidth, oracle::kTrackHeight, 8, 272);
  ASSERT_TRUE(layout);
  // Both the frame textures and the view block must be in place before anything is drawn. They are
  // set once here; the views below differ only in their Paint360 and target size.
  upload_nv12_textures(gpu->state, frames, 0.0);
  store_view_block(gpu->state, view_block_from_layout(*layout));
  // Yaw and pitch in degrees, field of view, then width and height. Yaw 45 with pitch 35.26 either
  // way points at a cube corner, where three faces meet: atan(1 / √2) = 35.26°.
  const OracleView views[] = {
      {0, 0, 90, 320, 180},      {-45, 0, 90, 320, 180},     {45, 10, 90, 320, 180},
      {180, 0, 90, 320, 180},    {90, 45, 90, 320, 180},     {0, -85, 100, 320, 180},
      {30, 85, 100, 320, 180},   {45, -35.26, 70, 240, 240}, {-135, 35.26, 70, 240, 240},
      {120, -20, 150, 400, 200}, {-100, 10, 30, 200, 150},
  };
  for (const OracleView& v : views) {
    const auto want = oracle::oracle_eac_view(v);
    ASSERT_TRUE(want) << "ffmpeg gave no view";
    expect_near_oracle(*want, gpu_view(gpu, v), oracle::eac_edge_mask(v), v);
  }
}

TEST_F(OracleGlTest, ProxyViewsMatchFfmpeg) {
  auto gpu = gltest::make_gpu();
  ASSERT_TRUE(gpu);
  auto lrv = oracle::read_nv12_frame(oracle::video360_fixture("lrv.nv12"), oracle::kLrvWidth,
                                     oracle::kLrvHeight);
  ASSERT_TRUE(lrv);
  // The frame is move-only, so it is moved out of the optional; `lrv` must not be read after this.
  upload_nv12_textures(gpu->state, gltest::frames_of(std::move(*lrv)), 0.0);
  store_view_block(gpu->state, view_block_for_proxy(oracle::kLrvWidth, oracle::kLrvHeight));
  const OracleView views[] = {
      {0, 0, 90, 320, 180},      {180, 0, 90, 320, 180}, {90, 0, 90, 320, 180},
      {-60, -60, 100, 320, 180}, {20, 80, 60, 200, 200},
  };
  for (const OracleView& v : views) {
    const auto want = oracle::oracle_lrv_view(v);
    ASSERT_TRUE(want) << "ffmpeg gave no view";
    expect_near_oracle(*want, gpu_view(gpu, v), oracle::lens_seam_mask(v), v);
  }
}

}  // namespace
}  // namespace vexo
