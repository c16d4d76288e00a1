// The box of a right-button drag: its x range either way round, the 8-pixel floor and when
// Ctrl also fixes the y scale.

#include "plot_view/time/box_zoom.h"

#include <gtest/gtest.h>

namespace vexo {
namespace {

// 100 pixels per second on x, 10 pixels per unit on y, over [0, 10] × [0, 40].
const fw::plot::Transform kTransform(ImRect({0, 0}, {1000, 400}), {{0, 10}, {0, 40}});

// The transform maps 100 pixels to one second, so x pixels 100 and 300 become 1 s and 3 s. The
// second call swaps the two corners and has to give the same ordered range. Without Ctrl (the
// false argument) the box carries no y scale.
TEST(BoxZoom, RangeEitherWayRoundAndTheEightPixelFloor) {
  const auto ltr = box_zoom_of({100, 50}, {300, 150}, kTransform, false, YLayoutSharedAuto{}, 1);
  const auto rtl = box_zoom_of({300, 150}, {100, 50}, kTransform, false, YLayoutSharedAuto{}, 1);
  ASSERT_TRUE(ltr && rtl);
  EXPECT_EQ(ltr->x, (XRange{1, 3}));
  EXPECT_EQ(rtl->x, ltr->x);
  EXPECT_FALSE(ltr->y);
  // Both boxes are 250 pixels tall, so the width alone decides: exactly 8 pixels is refused, 9 is
  // accepted.
  EXPECT_FALSE(box_zoom_of({100, 50}, {108, 300}, kTransform, true, YLayoutSharedAuto{}, 1));
  EXPECT_TRUE(box_zoom_of({100, 50}, {109, 300}, kTransform, true, YLayoutSharedAuto{}, 1));
}

TEST(BoxZoom, CtrlFixesTheYScaleOfASharedLayoutOverOneAreaOnly) {
  struct Case {
    const char* what;
    YLayout layout;
    std::size_t areas;
    float dy;
    bool fixed;
  };
  const Case cases[] = {
      {"shared auto, one area", YLayoutSharedAuto{}, 1, 100, true},
      {"shared fixed, one area", YLayoutSharedFixed{}, 1, 100, true},
      {"lanes", YLayoutLanes{}, 1, 100, false},
      {"shared over two areas", YLayoutSharedAuto{}, 2, 100, false},
      {"box too flat", YLayoutSharedAuto{}, 1, 8, false},
  };
  for (const Case& c : cases) {
    const auto z = box_zoom_of({100, 300}, {300, 300 - c.dy}, kTransform, true, c.layout, c.areas);
    // A flat box or an unsuitable layout loses only its y scale; the x zoom must still come back.
    ASSERT_TRUE(z) << c.what;
    EXPECT_EQ(z->y.has_value(), c.fixed) << c.what;
  }
  const auto z = box_zoom_of({100, 300}, {300, 200}, kTransform, true, YLayoutSharedAuto{}, 1);
  // Pixel y grows downwards while values grow upwards: pixel 300 is (400 - 300) / 10 = 10 and
  // pixel 200 is 20.
  EXPECT_EQ(*z->y, (YLayoutSharedFixed{10, 20}));

  PlotWindow w = new_plot_window(0, "t", {}, YLayoutSharedAuto{});
  // The range passed in is the one on screen; it goes to the undo list while the box's own range
  // waits as pending.
  apply_box_zoom(w, *z, {0, 10});
  EXPECT_EQ(w.zoom_undo, (std::vector<XRange>{XRange{0, 10}}));
  EXPECT_EQ(w.pending_x_range, (XRange{1, 3}));
  EXPECT_EQ(w.y_layout, (YLayout{YLayoutSharedFixed{10, 20}}));
}

}  // namespace
}  // namespace vexo
