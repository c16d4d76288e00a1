// The GPU picture against the processor's, pixel for pixel at the same size: both follow the
// same mapping, so away from the face edges (where only the processor blends and matches
// colours) they must agree closely.
#include <epoxy/gl.h>

#include <cmath>

#include "gl_test_context.h"
#include "kelo-proj/eac.h"
#include "kelo-video/eac_layout.h"
#include "video360/render_360.h"

namespace vexo {
namespace {

using fw::gl::OffscreenTarget;
using gltest::GlTest;

struct ViewCase {
  float yaw, pitch, fov;
};

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

// PSNR over the RGB of the pixels `keep` selects.
template <class Keep>
double rgb_psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, Keep keep) {
  // Squared differences are summed over red, green and blue of the kept pixels; alpha is left out.
  // Both pictures must hold kWidth × kHeight RGBA pixels, since the index is not checked against
  // their sizes.
  double sum = 0;
  std::size_t n = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      if (!keep(x, y)) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
      for (std::size_t k = 0; k < 3; ++k) {
        const double d = static_cast<double>(a[i + k]) - b[i + k];
        sum += d * d;
      }
      n += 3;
    }
  }
  // A mask that keeps no pixel scores 0 dB, so it fails the bars below instead of passing with
  // nothing compared.
  if (n == 0) return 0;
  const double mse = sum / static_cast<double>(n);
  // Equal pictures would divide by zero, so they score a fixed 99. For scale, 40 dB is a mean
  // squared error of about 6.5 (2.55 levels RMS), and 32 dB about 41 (6.4 levels).
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

std::vector<std::uint8_t> gpu_picture(const std::shared_ptr<Video360Gpu>& gpu,
                                      const OffscreenTarget& target, const ViewCase& v) {
  Paint360 paint;
  paint.gpu = gpu;
  paint.yaw = v.yaw;
  paint.pitch = v.pitch;
  paint.fov = v.fov;
  paint.aspect = static_cast<float>(kHeight) / kWidth;
  return gltest::draw_view(target, paint);
}

const ViewCase kViews[] = {
    {0, 0, 100}, {90, 20, 90}, {-135, -40, 110}, {180, 60, 80}, {30, -89, 120},
};

TEST_F(GlTest, CubeViewsMatchTheProcessorAwayFromFaceEdges) {
  auto gpu = gltest::make_gpu();
  ASSERT_TRUE(gpu);
  auto target = OffscreenTarget::create(kWidth, kHeight, false);
  ASSERT_TRUE(target.ok());
  const Frames frames = gltest::fixture_tracks();
  // read_file gives an empty vector for a file it can't open, so this size check is what stops the
  // test when the first track is missing or cut short.
  ASSERT_EQ(frames[0].data.size(), kelo::video::nv12_frame_bytes(784, 256));
  const kelo::proj::EacLayout layout = kelo::video::eac_layout_for(784, 256, 8, 272).value();
  upload_nv12_textures(gpu->state, frames, 0.0);
  store_view_block(gpu->state, view_block_from_layout(layout));

  for (const ViewCase& v : kViews) {
    // A new cache for each view, so nothing computed for an earlier direction can carry over into
    // this picture.
    ViewCache cache;
    const auto cpu = render_360_views_eac(cache, layout, frames, {v.yaw, v.pitch, v.fov}, kWidth,
                                          kHeight, std::nullopt, std::nullopt);
    ASSERT_TRUE(cpu.has_value());
    ASSERT_EQ(cpu->width, kWidth);
    ASSERT_EQ(cpu->height, kHeight);
    const std::vector<std::uint8_t> gpu_rgba = gpu_picture(gpu, *target, v);
    // The same yaw, pitch, field of view and size as the picture, so the ray of pixel (x, y) is
    // origin + dx · x + dy · y.
    const CameraRays rays =
        camera_rays(view_rotation(v.yaw, v.pitch, std::nullopt), v.fov, kWidth, kHeight);
    // Keeps a pixel when its ray hits a face at least 0.03 inside the border, where |u| or |v|
    // reaches 1. With u = 0.98 and v = 0.1 the margin is 0.02 and the pixel is dropped; with u =
    // 0.95 it is 0.05 and the pixel stays. A ray with no hit is dropped too.
    const auto off_edges = [&](std::uint32_t x, std::uint32_t y) {
      Vec3 d{};
      for (std::size_t k = 0; k < 3; ++k) d[k] = rays.origin[k] + rays.dx[k] * x + rays.dy[k] * y;
      // The hint starts from "no face" for each pixel, so no result depends on the pixel tested
      // before it.
      std::uint8_t hint = kelo::proj::kNoFace;
      const auto hit = kelo::proj::direction_to_face_hinted(layout, d, hint);
      return hit && 1 - std::max(std::fabs(hit->u), std::fabs(hit->v)) >= 0.03f;
    };
    EXPECT_GE(rgb_psnr(cpu->pixels, gpu_rgba, off_edges), 40.0)
        << v.yaw << " " << v.pitch << " " << v.fov;
    EXPECT_GE(rgb_psnr(cpu->pixels, gpu_rgba, [](auto, auto) { return true; }), 32.0)
        << v.yaw << " " << v.pitch << " " << v.fov;
  }
}

TEST_F(GlTest, ProxyViewsMatchTheProcessor) {
  auto gpu = gltest::make_gpu();
  ASSERT_TRUE(gpu);
  auto target = OffscreenTarget::create(kWidth, kHeight, false);
  ASSERT_TRUE(target.ok());
  Frames frames = gltest::frames_of(gltest::nv12_frame(
      512, 256, gltest::read_file(std::string(VEXO_FIXTURES_DIR) + "/video360/lrv.nv12")));
  ASSERT_EQ(frames[0].data.size(), kelo::video::nv12_frame_bytes(512, 256));
  upload_nv12_textures(gpu->state, frames, 0.0);
  store_view_block(gpu->state, view_block_for_proxy(512, 256));

  for (const ViewCase& v : kViews) {
    ViewCache cache;
    const auto cpu =
        render_360_views(cache, frames, kWidth, kHeight, {v.yaw, v.pitch, v.fov}, std::nullopt);
    ASSERT_TRUE(cpu.has_value());
    ASSERT_EQ(cpu->width, kWidth);
    // The stricter 40 dB bar holds over the whole picture here, with no mask, as the proxy has no
    // cube faces whose edges would have to be left out.
    EXPECT_GE(rgb_psnr(cpu->pixels, gpu_picture(gpu, *target, v), [](auto, auto) { return true; }),
              40.0)
        << v.yaw << " " << v.pitch << " " << v.fov;
  }
}

}  // namespace
}  // namespace vexo
