// The pointer over a drawn 360 picture: a drag turns the view by the drawn width's degrees
// per point, the wheel narrows the field, a double click faces the view's preset, and a
// frozen angle keeps everything as it was.
#include <gtest/gtest.h>

#include <cmath>

#include "video_view/pane_rig.h"

namespace vexo {
namespace {

using testing::grey_set;
using testing::PaneHost;
using testing::still_player;

struct SphereHost : PaneHost {
  explicit SphereHost(std::uint64_t shown = 0) : PaneHost({620, 520}) {
    window.spherical = true;
    add_video_view(window);
    add_video_view(window);
    view_id = shown;
    for (VideoView& v : window.views) {
      v.yaw = 5.0f;
      v.pitch = 0.0f;
      v.fov = 100.0f;
    }
    window.player.emplace(still_player(60.0));
    window.player->current = grey_set(32, 8, 60, 1.0);  // wide: the width fills the pane
    ui.frame(body);
  }
  VideoView& shown_view() { return window.views[view_id]; }
  ImRect picture() {
    const auto& t = shown_view().texture;
    return drawn_rect(static_cast<ImTextureID>(t->texture.get()));
  }
};

// Presses at `from`, moves by `by` in one frame, releases.
void drag(SphereHost& h, ImVec2 from, ImVec2 by) {
  h.ui.mouse_move(from);
  h.ui.frame(h.body);
  h.ui.mouse_down(0);
  h.ui.frame(h.body);
  h.ui.mouse_move(from + by);
  h.ui.frame(h.body);
  h.ui.mouse_up(0);
  h.ui.frame(h.body);
}

TEST(ViewGesturesUi, DraggingRightTurnsTheViewLeftByTheFieldPerDrawnPoint) {
  SphereHost h;
  const ImRect r = h.picture();
  ASSERT_GT(r.GetWidth(), 100.0f);
  drag(h, r.GetCenter(), {50.0f, 0.0f});
  const float want = std::fmod(5.0f - 50.0f * 100.0f / r.GetWidth() + 360.0f, 360.0f);
  EXPECT_NEAR(h.shown_view().yaw, want, 1e-3);
  EXPECT_GT(h.shown_view().yaw, 180.0f);  // turned past north, not negative
}

TEST(ViewGesturesUi, TwoWheelNotchesNarrowTheFieldByFive) {
  SphereHost h;
  h.ui.mouse_move(h.picture().GetCenter());
  h.ui.frame(h.body);
  h.ui.wheel(2.0f);  // 100 points
  h.ui.frame(h.body);
  EXPECT_NEAR(h.shown_view().fov, 95.0f, 1e-4);
}

void double_click(SphereHost& h, ImVec2 at) {
  h.ui.mouse_move(at);
  h.ui.frame(h.body);
  for (int i = 0; i < 2; ++i) {
    h.ui.mouse_down(0);
    h.ui.frame(h.body);
    h.ui.mouse_up(0);
    h.ui.frame(h.body);
  }
}

TEST(ViewGesturesUi, ADoubleClickOnTheThirdViewFacesLeft) {
  SphereHost h(2);
  h.shown_view().fov = 60.0f;
  h.shown_view().pitch = 12.0f;
  double_click(h, h.picture().GetCenter());
  EXPECT_EQ(h.shown_view().yaw, -90.0f);
  EXPECT_EQ(h.shown_view().pitch, 0.0f);
  EXPECT_EQ(h.shown_view().fov, 100.0f);
}

TEST(ViewGesturesUi, AFrozenAngleTurnsNothing) {
  SphereHost h(2);
  h.window.settings.angle_locked = true;
  const ImRect r = h.picture();
  double_click(h, r.GetCenter());
  h.ui.wheel(2.0f);
  h.ui.frame(h.body);
  drag(h, r.GetCenter(), {50.0f, 40.0f});
  EXPECT_EQ(h.shown_view().yaw, 5.0f);
  EXPECT_EQ(h.shown_view().pitch, 0.0f);
  EXPECT_EQ(h.shown_view().fov, 100.0f);
}

TEST(ViewGesturesUi, AFlatPictureDoesNotTurn) {
  SphereHost h;
  h.window.spherical = false;
  h.ui.frame(h.body);
  h.ui.mouse_move(h.picture().GetCenter());
  h.ui.frame(h.body);
  h.ui.wheel(2.0f);
  h.ui.frame(h.body);
  EXPECT_EQ(h.shown_view().fov, 100.0f);
}

}  // namespace
}  // namespace vexo
