#include <gtest/gtest.h>

#include <cmath>

#include "kelo-video/eac_layout.h"
#include "video360_gpu/video360_gpu.h"

namespace vexo {
namespace {

kelo::proj::EacLayout fixture_layout() {
  // The two 784 × 256 tracks of the fixture: faces of 256 with an 8-pixel border.
  return kelo::video::eac_layout_for(784, 256, 8, 272).value();
}

TEST(ViewBlock, FromLayoutCopiesTheFacesAndCentresTheTopEdge) {
  kelo::proj::EacLayout layout = fixture_layout();
  ViewBlock block = view_block_from_layout(layout);
  EXPECT_EQ(block.mode, 0);
  EXPECT_EQ(block.frame_width, 784u);
  EXPECT_EQ(block.frame_height, 256u);
  EXPECT_EQ(block.side, 256u);
  EXPECT_EQ(block.step, 256u);
  EXPECT_EQ(block.start, 8u);
  EXPECT_EQ(block.top, 0u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(block.faces[i].forward, layout.faces[i].forward) << i;
    EXPECT_EQ(block.faces[i].right, layout.faces[i].right) << i;
    EXPECT_EQ(block.faces[i].down, layout.faces[i].down) << i;
    EXPECT_EQ(block.faces[i].track, layout.faces[i].track) << i;
    EXPECT_EQ(block.faces[i].column, layout.faces[i].column) << i;
  }

  // The top edge: (height − side) / 2 rounded down, 0 for a frame lower than the side.
  struct Case {
    std::uint32_t height, side, top;
  };
  for (const Case& c : {Case{1344, 1344, 0}, Case{265, 256, 4}, Case{300, 256, 22},
                        Case{200, 256, 0}}) {
    layout.frame_height = c.height;
    layout.side = c.side;
    EXPECT_EQ(view_block_from_layout(layout).top, c.top) << c.height << " " << c.side;
  }
}

TEST(ViewBlock, ProxyHasOnlyItsSize) {
  ViewBlock expected;
  expected.frame_width = 512;
  expected.frame_height = 256;
  expected.mode = 1;
  EXPECT_EQ(view_block_for_proxy(512, 256), expected);
}

TEST(ViewBlock, StoreFollowsTheFrameKind) {
  Video360GpuState state;
  EXPECT_EQ(state.view_block.mode, 2);
  EXPECT_FALSE(gpu_view_ready(state));

  const ViewBlock cube = view_block_from_layout(fixture_layout());
  store_view_block(state, cube);
  EXPECT_EQ(state.view_block, cube);

  // The proxy of the same recording replaces the cube block, and back again.
  const ViewBlock proxy = view_block_for_proxy(512, 256);
  store_view_block(state, proxy);
  EXPECT_EQ(state.view_block, proxy);
  store_view_block(state, cube);
  EXPECT_EQ(state.view_block, cube);

  ViewBlock moved = cube;
  moved.faces[4].column = 2;
  store_view_block(state, moved);
  EXPECT_EQ(state.view_block, moved);

  // A view block alone is not enough to draw: the frame textures are missing.
  EXPECT_FALSE(gpu_view_ready(state));
}

TEST(GlobalsBlock, LaysOutEveryMemberAsAVec4) {
  Video360GpuState state;
  state.view_block = view_block_from_layout(fixture_layout());
  state.view_block.top = 5;
  Paint360 paint;
  paint.fov = 100;
  paint.aspect = 0.5f;
  const std::array<float, 88> b = globals_block(state, paint);

  // Identity orientation, no yaw or pitch: (x, y, z, w) = (0, 0, 0, 1).
  EXPECT_FLOAT_EQ(b[0], 0);
  EXPECT_FLOAT_EQ(b[1], 0);
  EXPECT_FLOAT_EQ(b[2], 0);
  EXPECT_FLOAT_EQ(b[3], 1);
  EXPECT_NEAR(b[4], std::tan(50.0 * M_PI / 180.0), 1e-6);  // params at byte 16
  EXPECT_FLOAT_EQ(b[5], 0.5f);
  EXPECT_FLOAT_EQ(b[6], 0);  // cube frame
  EXPECT_FLOAT_EQ(b[7], 0);  // linear target
  // geom at byte 32, frame at 48.
  EXPECT_EQ((std::array<float, 8>{b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]}),
            (std::array<float, 8>{256, 256, 8, 5, 784, 256, 0, 0}));
  // faces[i] at 64 + 48 i: forward + track, right + column, down + 0.
  const auto& faces = state.view_block.faces;
  for (std::size_t i = 0; i < 6; ++i) {
    const float* f = b.data() + 16 + 12 * i;
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(f[k], faces[i].forward[k]) << i;
      EXPECT_FLOAT_EQ(f[4 + k], faces[i].right[k]) << i;
      EXPECT_FLOAT_EQ(f[8 + k], faces[i].down[k]) << i;
    }
    EXPECT_FLOAT_EQ(f[3], static_cast<float>(faces[i].track)) << i;
    EXPECT_FLOAT_EQ(f[7], static_cast<float>(faces[i].column)) << i;
    EXPECT_FLOAT_EQ(f[11], 0) << i;
  }
}

TEST(GlobalsBlock, OrientationIsTheMountTimesTheView) {
  Video360GpuState state;
  state.view_block = view_block_for_proxy(512, 256);
  state.srgb_target = true;
  const float h = std::sqrt(0.5f);
  struct Case {
    Quat orientation;
    float yaw, pitch;
    std::array<float, 4> xyzw;
  };
  const Case cases[] = {
      {Quat{}, 90, 0, {0, h, 0, h}},          // about +y
      {Quat{}, 0, 90, {h, 0, 0, h}},          // about +x: forward turns to −y
      {Quat{h, 0, 0, h}, 0, 0, {0, 0, h, h}}, // the orientation alone
      // O · V, not V · O: a half turn about z after a quarter turn about y.
      {Quat{0, 0, 0, 1}, 90, 0, {-h, 0, h, 0}},
  };
  for (const Case& c : cases) {
    Paint360 paint;
    paint.orientation = c.orientation;
    paint.yaw = c.yaw;
    paint.pitch = c.pitch;
    const std::array<float, 88> b = globals_block(state, paint);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(b[k], c.xyzw[k], 1e-6) << c.yaw << " " << c.pitch << " " << k;
    }
    EXPECT_FLOAT_EQ(b[6], 1);  // dual fisheye
    EXPECT_FLOAT_EQ(b[7], 1);  // sRGB target
    EXPECT_EQ((std::array<float, 4>{b[12], b[13], b[8], b[11]}),
              (std::array<float, 4>{512, 256, 0, 0}));
  }
}

}  // namespace
}  // namespace vexo
