// Turning a 360 view with the pointer: the drag's degrees per point follow the field of
// view, the yaw wraps into [0, 360), the pitch and the field stop at their limits, a double
// click faces the view's preset, and a frozen angle ignores everything.
#include "video_model/view_gestures.h"

#include <gtest/gtest.h>

#include "video_model/view_textures.h"

namespace vexo {
namespace {

// Starting angles and field in degrees, one frame's gestures, the width in points, then the three
// values expected afterwards.
struct GestureCase {
  const char* what;
  float yaw, pitch, fov;
  ViewGestures gestures;
  float width;
  std::size_t view_index;
  float want_yaw, want_pitch, want_fov;
};

// Hovering is left unset here, unlike in scroll, so the drag rows also show that a turn needs only
// the held button.
ViewGestures drag(float dx, float dy) {
  return ViewGestures{.dragged = true, .dx = dx, .dy = dy};
}
ViewGestures scroll(float points) {
  return ViewGestures{.hovered = true, .scroll = points};
}
ViewGestures double_click() {
  return ViewGestures{.double_clicked = true, .hovered = true};
}

TEST(ViewGestures, TurnResetAndZoom) {
  // A drag turns by points times field over width: 50 * 100 / 500 is 10 degrees, so yaw 5 becomes
  // -5 and wraps to 355. With the width taken as 1, one point turns 100 degrees and gives 260.
  // Each scrolled point takes 0.05 degrees off the field. The preset yaw of -90 is kept as it is,
  // outside the range that drags wrap into.
  const GestureCase cases[] = {
      {"50 points right at fov 100 on 500 turns 10 degrees left", 5, 0, 100, drag(50, 0), 500, 0,
       355, 0, 100},
      {"a drag left wraps past 360", 355, 0, 100, drag(-50, 0), 500, 0, 5, 0, 100},
      {"1000 points down stops at 89", 0, 0, 100, drag(0, 1000), 500, 0, 0, 89, 100},
      {"1000 points up stops at -89", 0, 0, 100, drag(0, -1000), 500, 0, 0, -89, 100},
      {"a zero width counts as one point", 0, 0, 100, drag(1, 0), 0, 0, 260, 0, 100},
      {"moving without the button held turns nothing", 5, 0, 100, ViewGestures{.dx = 50, .dy = 50},
       500, 0, 5, 0, 100},
      {"scrolling up 100 points narrows 100 to 95", 0, 0, 100, scroll(100), 500, 0, 0, 0, 95},
      {"the field stops at 30", 0, 0, 40, scroll(1000), 500, 0, 0, 0, 30},
      {"the field stops at 140", 0, 0, 100, scroll(-2000), 500, 0, 0, 0, 140},
      {"a scroll away from the picture does nothing", 0, 0, 100, ViewGestures{.scroll = 100}, 500,
       0, 0, 0, 100},
      {"a double click on the third view faces left", 30, 20, 60, double_click(), 500, 2, -90, 0,
       100},
      {"a double click past the fourth view faces the rear", 30, 20, 60, double_click(), 500, 7,
       180, 0, 100},
  };
  for (const GestureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const VideoWindow window;
    VideoView view;
    view.yaw = c.yaw;
    view.pitch = c.pitch;
    view.fov = c.fov;
    apply_view_gestures(window, view, c.gestures, c.width, c.view_index);
    EXPECT_NEAR(view.yaw, c.want_yaw, 1e-3);
    EXPECT_NEAR(view.pitch, c.want_pitch, 1e-3);
    EXPECT_NEAR(view.fov, c.want_fov, 1e-3);
  }
}

TEST(ViewGestures, AFrozenAngleIgnoresEveryGesture) {
  VideoWindow window;
  window.settings.angle_locked = true;
  VideoView view;
  view.yaw = 5;
  // Unlocked, the drag alone would bring yaw 5 to 355 and the double click would face -90.
  const ViewGestures all{
      .dragged = true, .dx = 50, .dy = 50, .double_clicked = true, .hovered = true, .scroll = 100};
  apply_view_gestures(window, view, all, 500, 2);
  EXPECT_EQ(view.yaw, 5);
  EXPECT_EQ(view.pitch, 0);
  EXPECT_EQ(view.fov, 100);
}

TEST(ViewTextures, ResizeKeepsTheFirstEntriesAndDropsTheRest) {
  VideoView view;
  // The destructor adds one to the shared counter, which shows when a texture's last owner lets
  // go. The pointer must be set before the object dies, as the destructor dereferences it.
  struct Counted {
    std::shared_ptr<int> released;
    ~Counted() { ++*released; }
  };
  auto released = std::make_shared<int>(0);
  // The picture takes over the only pointer to its Counted, so the test itself keeps no texture
  // alive.
  const auto picture = [&](double t) {
    auto counted = std::make_shared<Counted>();
    counted->released = released;
    return ViewPicture{std::move(counted), 4, 4, t};
  };
  view.view_textures = {picture(1), std::nullopt, picture(3)};
  resize_view_textures(view, 2);
  ASSERT_EQ(view.view_textures.size(), 2u);
  EXPECT_EQ(*released, 1);  // the third place's texture went with its entry
  ASSERT_TRUE(view.view_textures[0]);
  EXPECT_EQ(view.view_textures[0]->frame_time_s, 1);
  // Growing back adds empty entries and must release nothing, so the counter stays at 1.
  resize_view_textures(view, 4);
  ASSERT_EQ(view.view_textures.size(), 4u);
  EXPECT_FALSE(view.view_textures[3]);
  EXPECT_EQ(*released, 1);
}

}  // namespace
}  // namespace vexo
