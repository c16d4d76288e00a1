// Which conversion the shown frames go through: a 360 view or the flat picture.

#include <gtest/gtest.h>

#include "kelo-video/eac_layout.h"
#include "video_player/video_player.h"

namespace vexo {
namespace {

// The size of the image tells which path ran, because the view asks for 100 x 50 while the frame
// is 64 x 32. The table expects the view when `spherical` is set and the source is either a proxy
// or has a cube layout; the other mixes give the flat frame.
TEST(CurrentFrameRgba360, A360ViewOnlyWhenWantedAndTheSourceAllowsIt) {
  std::vector<kelo::video::Nv12Frame> frames(1);
  frames[0].width = 64;
  frames[0].height = 32;
  frames[0].data = kelo::video::FrameBytes(kelo::video::nv12_frame_bytes(64, 32));
  const auto cube = kelo::video::eac_layout_for(64, 32, 0, 20);
  ASSERT_TRUE(cube);
  View360Params view;
  view.width = 100;
  view.height = 50;
  struct Case {
    const char* name;
    bool proxy, spherical, layout;
    std::uint32_t width, height;  // 100 x 50: the view; 64 x 32: the flat frame
  };
  const Case cases[] = {
      {"a light proxy's view", true, true, false, 100, 50},
      {"a cube view", false, true, true, 100, 50},
      {"a proxy shown flat", true, false, false, 64, 32},
      {"a cube shown flat", false, false, true, 64, 32},
      {"spherical without a 360 source", false, true, false, 64, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new cache, so an image made for one case cannot answer the next one.
    ViewCache cache;
    const auto image = current_frame_rgba(cache, frames, c.layout ? cube : std::nullopt, c.proxy,
                                          c.spherical, view);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
  }
}

}  // namespace
}  // namespace vexo
