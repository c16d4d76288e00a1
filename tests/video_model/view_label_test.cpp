/*
 * Checks how a view's yaw becomes a short label in French and English, and which yaw and
 * identifier a newly added view receives. A yaw less than 15 degrees from an axis gives that
 * axis's name, and other yaws give rounded degrees. The label follows the current language, so the
 * language is set before each call.
 */
#include "video_model/view_label.h"

#include <gtest/gtest.h>

#include "testing/scoped_lang.h"

namespace vexo {
namespace {

TEST(ViewDirectionLabel, NamesTheFourAxesElseGivesTheYaw) {
  struct Case {
    float yaw;
    const char* fr;
    const char* en;
  } cases[] = {
      {0.0f, "Avant", "Front"},      {10.0f, "Avant", "Front"},  {-10.0f, "Avant", "Front"},
      {14.9f, "Avant", "Front"},     {15.0f, "15°", "15°"},  // the band is open at 15
      {100.0f, "Droite", "Right"},   {-80.0f, "Gauche", "Left"}, {170.0f, "Arrière", "Rear"},
      {-180.0f, "Arrière", "Rear"},  // |−180 − 180| is a whole turn
      {460.0f, "Droite", "Right"},   // |460 − 90| leaves 10 after a turn
      {360.0f, "Avant", "Front"},    {350.0f, "350°", "350°"},  // folded by whole turns only
      {195.0f, "195°", "195°"},      {37.4f, "37°", "37°"},      {-120.0f, "\u2212120°", "-120°"},
      {-45.6f, "\u221246°", "-46°"},
  };
  ScopedLang lang(Lang::Fr);
  for (const Case& c : cases) {
    VideoView view;
    view.yaw = c.yaw;
    lang.set(Lang::Fr);
    EXPECT_EQ(view_direction_label(view), c.fr) << c.yaw;
    lang.set(Lang::En);
    EXPECT_EQ(view_direction_label(view), c.en) << c.yaw;
  }
}

TEST(ViewPresets, NewViewsFaceFrontRightLeftThenRear) {
  VideoWindow window;
  // From the fourth view on, each new one faces the rear.
  const float expected[] = {0.0f, 90.0f, -90.0f, 180.0f, 180.0f, 180.0f};
  for (float yaw : expected) {
    const VideoView& view = add_video_view(window);
    EXPECT_EQ(view.yaw, yaw) << window.views.size();
    EXPECT_EQ(view.pitch, 0.0f);
    EXPECT_EQ(view.fov, 100.0f);
  }
  for (std::size_t i = 0; i < window.views.size(); ++i) EXPECT_EQ(window.views[i].view_id, i);
  // Identifiers are not reused when a view goes.
  window.views.erase(window.views.begin() + 1);
  // Five views remain here, so an identifier taken from the count would repeat 5, which the last
  // view still holds.
  EXPECT_EQ(add_video_view(window).view_id, 6u);
}

}  // namespace
}  // namespace vexo
