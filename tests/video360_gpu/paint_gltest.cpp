#include <epoxy/gl.h>

#include <cmath>

#include "gl_test_context.h"
#include "kelo-video/eac_layout.h"

namespace vexo {
namespace {

using fw::gl::OffscreenTarget;
using gltest::draw_view;
using gltest::flat_frame;
using gltest::GlTest;
using gltest::make_gpu;
using gltest::pixel_at;

constexpr std::array<std::uint8_t, 4> kMagenta{255, 0, 255, 255};
// The grey-level checks read one channel; NeutralChromaGivesTheLumaInEveryChannel holds the
// other two to it.
constexpr std::size_t kGreen = 1;

Paint360 paint_of(const std::shared_ptr<Video360Gpu>& gpu, std::uint64_t slot, float yaw = 0,
                  float pitch = 0) {
  Paint360 paint;
  paint.gpu = gpu;
  paint.slot = slot;
  paint.yaw = yaw;
  paint.pitch = pitch;
  paint.fov = 90;
  paint.aspect = 1;
  return paint;
}

TEST_F(GlTest, ProgramLinksAndNothingIsDrawnBeforeTheFirstUpload) {
  auto gpu = make_gpu();
  ASSERT_TRUE(gpu);
  EXPECT_NE(gpu->state.program, 0u);
  EXPECT_NE(gpu->state.sampler, 0u);
  EXPECT_NE(gpu->state.vertex_array, 0u);
  auto target = OffscreenTarget::create(8, 8, false);
  ASSERT_TRUE(target.ok()) << target.error();

  // No textures, then textures without a view block: prepare makes no slot, paint no pixel.
  EXPECT_EQ(pixel_at(draw_view(*target, paint_of(gpu, 0)), 8, 4, 4), kMagenta);
  upload_nv12_textures(gpu->state, gltest::frames_of(flat_frame(64, 32, 90)), 0.0);
  EXPECT_FALSE(gpu_view_ready(gpu->state));
  EXPECT_EQ(pixel_at(draw_view(*target, paint_of(gpu, 0)), 8, 4, 4), kMagenta);
  EXPECT_FALSE(gpu->state.slots[0].bound);

  store_view_block(gpu->state, view_block_for_proxy(64, 32));
  EXPECT_TRUE(gpu_view_ready(gpu->state));
  EXPECT_EQ(pixel_at(draw_view(*target, paint_of(gpu, 0)), 8, 4, 4)[kGreen], 90);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, FramesAreWrittenOncePerFrameTimeAndAResizeEmptiesTheSlots) {
  auto gpu = make_gpu();
  ASSERT_TRUE(gpu);
  auto target = OffscreenTarget::create(8, 8, false);
  ASSERT_TRUE(target.ok());
  auto& state = gpu->state;
  store_view_block(state, view_block_for_proxy(64, 32));
  const auto grey_of = [&](std::uint64_t slot) {
    return pixel_at(draw_view(*target, paint_of(gpu, slot)), 8, 4, 4)[kGreen];
  };

  upload_nv12_textures(state, gltest::frames_of(flat_frame(64, 32, 100)), 1.0);
  EXPECT_EQ(grey_of(0), 100);
  EXPECT_EQ(grey_of(7), 100);
  // Same frame time: another picture is not uploaded again.
  upload_nv12_textures(state, gltest::frames_of(flat_frame(64, 32, 200)), 1.0);
  EXPECT_EQ(grey_of(0), 100);
  upload_nv12_textures(state, gltest::frames_of(flat_frame(64, 32, 200)), 2.0);
  EXPECT_EQ(grey_of(0), 200);
  EXPECT_EQ(state.last_upload_time, 2.0);

  // A frame without pixels changes nothing; an odd or too small size creates no textures and
  // leaves the slots, nor is it uploaded into the old ones.
  const GLuint luma = state.luma;
  struct Size {
    std::uint32_t width, height;
  };
  for (const Size& size : {Size{0, 0}, Size{63, 32}, Size{64, 1}, Size{1, 1}}) {
    auto frames = gltest::frames_of(size.width == 0 ? kelo::video::Nv12Frame{}
                                                    : flat_frame(size.width, size.height, 10));
    upload_nv12_textures(state, frames, 3.0);
    EXPECT_EQ(state.luma, luma) << size.width << "x" << size.height;
    EXPECT_TRUE(state.slots[7].bound) << size.width << "x" << size.height;
  }
  EXPECT_EQ(grey_of(0), 200);

  // A new size (the proxy of a cube file): new textures, every slot empty, the frame uploaded
  // at once even at the frame time last written.
  upload_nv12_textures(state, gltest::frames_of(flat_frame(32, 16, 50)), 3.0);
  ASSERT_TRUE(state.texture_size.has_value());
  EXPECT_EQ(*state.texture_size, (std::array<std::uint32_t, 2>{32, 16}));
  for (const GpuSlot& slot : state.slots) {
    EXPECT_FALSE(slot.bound);
    EXPECT_EQ(slot.uniform_buffer, 0u);
  }
  EXPECT_EQ(state.last_upload_time, 3.0);
  store_view_block(state, view_block_for_proxy(32, 16));
  EXPECT_EQ(grey_of(7), 50);
  EXPECT_TRUE(state.slots[7].bound);

  // Frame 1 of another size keeps layer 1 as it was; layer 0 is still written.
  upload_nv12_textures(state, gltest::frames_of(flat_frame(32, 16, 70), flat_frame(64, 32, 10)),
                       4.0);
  EXPECT_EQ(grey_of(0), 70);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, AnSrgbTargetGetsLinearValuesThatItEncodesBack) {
  struct Case {
    bool srgb_flag;    // what the pipeline was told of the target
    bool srgb_target;  // what the target is
    int grey;          // the stored byte for a decoded 128 / 255
  };
  // 128 / 255 = 0.502 linearises to 0.2158, stored as 55 by a plain target.
  for (const Case& c : {Case{false, false, 128}, Case{true, true, 128}, Case{true, false, 55}}) {
    auto gpu = make_gpu(c.srgb_flag);
    ASSERT_TRUE(gpu);
    auto target = OffscreenTarget::create(8, 8, c.srgb_target);
    ASSERT_TRUE(target.ok());
    upload_nv12_textures(gpu->state, gltest::frames_of(flat_frame(64, 32, 128)), 0.0);
    store_view_block(gpu->state, view_block_for_proxy(64, 32));
    const auto px = pixel_at(draw_view(*target, paint_of(gpu, 0)), 8, 3, 5);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(px[k], c.grey, 1) << c.srgb_flag << c.srgb_target << " channel " << k;
    }
  }
}

// Two tracks of 3 faces of 16 pixels, each face one grey level of its own.
std::vector<kelo::video::Nv12Frame> face_grey_tracks(const std::array<std::uint8_t, 6>& grey) {
  std::vector<kelo::video::Nv12Frame> frames;
  for (int track = 0; track < 2; ++track) {
    std::vector<std::uint8_t> bytes(48 * 16 * 3 / 2, 128);
    for (std::size_t y = 0; y < 16; ++y) {
      for (std::size_t x = 0; x < 48; ++x) bytes[y * 48 + x] = grey[track * 3 + x / 16];
    }
    frames.push_back(gltest::nv12_frame(48, 16, std::move(bytes)));
  }
  return frames;
}

kelo::proj::EacLayout small_layout() {
  return kelo::video::eac_layout_for(48, 16, 0, 16).value();
}

// Chroma bytes of 128 are colourless: a shader that centred chroma on 0.5 instead of
// 128 / 255 turned every grey pink by about one level of red and blue.
TEST_F(GlTest, NeutralChromaGivesTheLumaInEveryChannel) {
  auto gpu = make_gpu();
  ASSERT_TRUE(gpu);
  auto target = OffscreenTarget::create(8, 8, false);
  ASSERT_TRUE(target.ok());
  for (const std::uint8_t grey : {0, 17, 90, 128, 201, 255}) {
    upload_nv12_textures(gpu->state, gltest::frames_of(flat_frame(64, 32, grey)), grey);
    store_view_block(gpu->state, view_block_for_proxy(64, 32));
    const std::array<std::uint8_t, 4> want{grey, grey, grey, 255};
    EXPECT_EQ(pixel_at(draw_view(*target, paint_of(gpu, 0)), 8, 3, 5), want) << int{grey};
  }
  const std::array<std::uint8_t, 6> grey{20, 60, 100, 140, 180, 220};
  upload_nv12_textures(gpu->state, face_grey_tracks(grey), 1000.0);
  store_view_block(gpu->state, view_block_from_layout(small_layout()));
  for (const float yaw : {0.0f, 90.0f, 180.0f, -90.0f}) {
    const auto px = pixel_at(draw_view(*target, paint_of(gpu, 0, yaw)), 8, 4, 4);
    EXPECT_EQ(px[0], px[kGreen]) << yaw;
    EXPECT_EQ(px[2], px[kGreen]) << yaw;
  }
}

TEST_F(GlTest, AFaceTieGoesToTheEarlierFace) {
  auto gpu = make_gpu();
  ASSERT_TRUE(gpu);
  auto target = OffscreenTarget::create(8, 8, false);
  ASSERT_TRUE(target.ok());
  const std::array<std::uint8_t, 6> grey{20, 60, 100, 140, 180, 220};
  upload_nv12_textures(gpu->state, face_grey_tracks(grey), 0.0);

  // Faces 2 and 4 made to look the same way as face 1: every ray ties, and face 1 wins.
  kelo::proj::EacLayout layout = small_layout();
  ViewBlock block = view_block_from_layout(layout);
  const std::size_t looked_at = 1;
  block.faces[2].forward = block.faces[looked_at].forward;
  block.faces[4].forward = block.faces[looked_at].forward;
  store_view_block(gpu->state, block);
  // Yaw and pitch that look along face 1's forward axis, found from the table.
  const Vec3 f = layout.faces[looked_at].forward;
  const float yaw = std::atan2(f[0], f[2]) * 57.29578f;
  const float pitch = -std::asin(f[1]) * 57.29578f;
  Paint360 paint = paint_of(gpu, 0, yaw, pitch);
  paint.fov = 30;
  const auto px = pixel_at(draw_view(*target, paint), 8, 4, 4);
  EXPECT_EQ(px[kGreen], grey[layout.faces[looked_at].track * 3 + layout.faces[looked_at].column]);
}

TEST_F(GlTest, ViewsPastTheSixteenthShareTheLastSlot) {
  auto gpu = make_gpu();
  ASSERT_TRUE(gpu);
  auto target = OffscreenTarget::create(8, 8, false);
  ASSERT_TRUE(target.ok());
  const std::array<std::uint8_t, 6> grey{20, 60, 100, 140, 180, 220};
  upload_nv12_textures(gpu->state, face_grey_tracks(grey), 0.0);
  const kelo::proj::EacLayout layout = small_layout();
  store_view_block(gpu->state, view_block_from_layout(layout));
  // Views 15 and 16 look at two different faces; view 3 is the reference for each.
  const auto grey_of_view = [&](float yaw, std::uint64_t slot) {
    return pixel_at(draw_view(*target, paint_of(gpu, slot, yaw)), 8, 4, 4)[kGreen];
  };
  const std::uint8_t ahead = grey_of_view(0, 3);
  const std::uint8_t behind = grey_of_view(180, 3);
  ASSERT_NE(ahead, behind);

  // Each view's prepare right before its own paint: each shows its own direction.
  EXPECT_EQ(grey_of_view(0, 15), ahead);
  EXPECT_EQ(grey_of_view(180, 16), behind);
  EXPECT_EQ(grey_of_view(0, 15), ahead);

  // Both prepared before either paints: the later prepare wins for both.
  prepare_360_paint(paint_of(gpu, 15, 0));
  prepare_360_paint(paint_of(gpu, 16, 180));
  const gltest::DrawSteps paint_only{.prepare = false, .paint = true};
  EXPECT_EQ(pixel_at(draw_view(*target, paint_of(gpu, 15, 0), paint_only), 8, 4, 4)[kGreen],
            behind);
  EXPECT_EQ(pixel_at(draw_view(*target, paint_of(gpu, 16, 180), paint_only), 8, 4, 4)[kGreen],
            behind);
  std::size_t bound = 0;
  for (const GpuSlot& slot : gpu->state.slots) bound += slot.bound ? 1 : 0;
  EXPECT_EQ(bound, 2u);  // slots 3 and 15
}

}  // namespace
}  // namespace vexo
