// The XYZ plot in headless frames: the message of a window without axes, the box, labels,
// points, colour scale, ring and information line of two and three curves, the drag that
// turns the box, the wheel that zooms it, the click that moves the cursor, and the context
// menu's Z axis and view rows.

#include "plot_view/views3d/xyz_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "analysis/heat_color.h"
#include "plot_model/views3d/xyz_model.h"
#include "plot_view/plot_testing.h"
#include "testing/headless_frame.h"
#include "testing/plot_window_cursor.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::Drawn;
using fw::testing::drawn_extent;
using testing::IdPart;

// 40 samples a tenth of a second apart: "x" a ramp, "y" a sine, "z" a ramp down, "w" spare.
Dataset xyzv_session() {
  std::vector<double> y(40), z(40);
  for (std::size_t i = 0; i < 40; ++i) {
    y[i] = std::sin(0.3 * static_cast<double>(i));
    z[i] = 40.0 - static_cast<double>(i);
  }
  Dataset ds = testing::session_of(
      40, 0.1, {{"x", testing::ramp(40)}, {"y", y}, {"z", z}, {"w", testing::ramp(40, 2.0)}});
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "m"};
  return ds;
}

CurveColor xyzv_series(std::size_t k) {
  const fw::Color c = fw::current_palette().series[k];
  return {c.r, c.g, c.b, c.a};
}

ImU32 xyzv_u32(fw::Color c) {
  return fw::to_im_u32(c);
}
ImU32 xyzv_u32(CurveColor c) {
  return fw::to_im_u32({c.r, c.g, c.b, c.a});
}
ImU32 xyzv_heat(float x) {
  const PremulRgba h = heat_color(x);
  return fw::to_im_u32({h.r, h.g, h.b, h.a});
}

struct XyzViewHost : testing::HeadlessFrame {
  Dataset ds = xyzv_session();
  PlotWindow w = new_plot_window(9, "xyz", {}, YLayoutOverlay{});
  double cursor = -100.0;
  FrameContext ctx;
  void view() override {
    testing::take_moved(cursor, xyz_plot(w, testing::at_cursor(ctx, cursor), ds));
  }

  XyzViewHost() : HeadlessFrame(testing::HostWindow{.name = "xyz_host"}) { w.kind = PlotKind::Xyz; }
  // X on "x", then the curve list on the given channels.
  void axes(std::vector<std::size_t> curves) {
    w.xy_x_curves.push_back(new_plot_curve(0, xyzv_series(0), ds));
    for (const std::size_t c : curves)
      w.curves.push_back(new_plot_curve(c, xyzv_series(w.curves.size() + 1), ds));
  }
  const XyzCache& cache() const { return *w.view_caches.xyz; }
  ImVec2 point(std::size_t i) const {
    return {cache().projected.at(i).x, cache().projected.at(i).y};
  }
  ImU32 text_colour() const { return xyzv_u32(fw::current_palette().plot_text); }
};

TEST(XyzView, AWindowWithoutAxesShowsTheMessageCentred) {
  XyzViewHost h;
  h.ui.frames(2, h.body);
  const auto message = h.glyphs(h.text_colour());
  ASSERT_GT(message.count, 0u);
  EXPECT_NEAR(message.bounds.GetCenter().x, h.area.GetCenter().x, 2.0f);
  EXPECT_NEAR(message.bounds.GetCenter().y, h.area.GetCenter().y, 3.0f);
  EXPECT_EQ(h.shapes(xyzv_u32(fw::current_palette().grid_major)).count, 0u);  // no box
  EXPECT_FALSE(h.w.view_caches.xyz.has_value());

  // An X axis alone is not enough; with a Y axis the message gives way to the box.
  h.w.xy_x_curves.push_back(new_plot_curve(0, xyzv_series(0), h.ds));
  h.ui.frames(2, h.body);
  EXPECT_FALSE(h.w.view_caches.xyz.has_value());
  h.w.curves.push_back(new_plot_curve(1, xyzv_series(1), h.ds));
  h.ui.frames(2, h.body);
  ASSERT_TRUE(h.w.view_caches.xyz.has_value());
  EXPECT_EQ(h.glyphs(h.text_colour(), message.bounds).count, 0u);
}

// Two curves: the box, the X and Y labels, every point a square in the Y curve's colour, the
// ring on the point nearest the cursor, no Z label or scale, the information line.
TEST(XyzView, TwoCurvesDrawTheBoxAndPointsInTheYColour) {
  XyzViewHost h;
  h.axes({1});
  h.cursor = 1.04;  // nearest the sample at 1.0 s
  h.ui.frames(2, h.body);
  ASSERT_EQ(h.cache().points.size(), 40u);
  EXPECT_GE(h.shapes(xyzv_u32(fw::current_palette().grid_major)).count, 12u * 6u);
  EXPECT_GE(h.shapes(xyzv_u32(h.w.curves[0].color)).count, 40u * 6u);
  EXPECT_GT(h.glyphs(xyzv_u32(h.w.xy_x_curves[0].color)).count, 0u);  // "X — x [m]"
  EXPECT_GT(h.glyphs(xyzv_u32(h.w.curves[0].color)).count, 0u);       // "Y — y"
  EXPECT_EQ(h.shapes(xyzv_heat(0.0f)).count, 0u);

  const auto ring = h.shapes(xyzv_u32(fw::current_palette().cursor));
  ASSERT_GT(ring.count, 0u);
  EXPECT_NEAR(ring.bounds.GetCenter().x, h.point(10).x, 1.0f);
  EXPECT_NEAR(ring.bounds.GetCenter().y, h.point(10).y, 1.0f);
  EXPECT_NEAR(ring.bounds.GetWidth(), 2.0f * 5.0f + 1.6f, 2.5f);  // and the smoothing fringe

  // The information line sits in the bottom-left corner.
  const auto info = h.glyphs(h.text_colour());
  ASSERT_GT(info.count, 0u);
  EXPECT_NEAR(info.bounds.Min.x, h.area.Min.x + 6.0f, 2.0f);
  EXPECT_NEAR(info.bounds.Max.y, h.area.Max.y - 4.0f, 3.0f);

  const ImU32 joining = IM_COL32(70, 80, 94, 255);
  EXPECT_EQ(h.shapes(joining).count, 0u);
  h.w.settings.xyz.xyz_connect = true;
  h.ui.frame(h.body);
  EXPECT_GT(h.shapes(joining).count, 0u);
}

// Three curves: points in heat colours, the Z label on its edge, the colour scale of 32 steps
// on the right from 24 points above the bottom to 24 below the top.
TEST(XyzView, ThreeCurvesColourByZAndDrawTheScale) {
  XyzViewHost h;
  h.axes({1, 2, 3});  // the fourth curve is ignored
  h.ui.frames(2, h.body);
  ASSERT_TRUE(h.cache().has_z);
  EXPECT_EQ(h.cache().key.z_channel, std::optional<std::size_t>(2));
  EXPECT_EQ(h.shapes(xyzv_u32(h.w.curves[0].color)).count, 0u);  // no square in the Y colour
  EXPECT_GT(h.glyphs(xyzv_u32(h.w.curves[1].color)).count, 0u);  // "Z — z"

  const ImRect bar(h.area.Max.x - 18.0f, h.area.Min.y + 24.0f, h.area.Max.x - 8.0f,
                   h.area.Max.y - 24.0f);
  const float step = bar.GetHeight() / 32.0f;
  const ImRect around(bar.Min.x - 1.0f, bar.Min.y - 1.0f, bar.Max.x + 1.0f, bar.Max.y + 1.0f);
  const auto lowest = h.shapes(xyzv_heat(0.0f), around);
  ASSERT_GT(lowest.count, 0u);
  EXPECT_NEAR(lowest.bounds.Max.y, bar.Max.y, 0.5f);
  EXPECT_NEAR(lowest.bounds.Min.y, bar.Max.y - step, 0.5f);
  const auto highest = h.shapes(xyzv_heat(31.0f / 32.0f), around);
  ASSERT_GT(highest.count, 0u);
  EXPECT_NEAR(highest.bounds.Min.y, bar.Min.y, 0.5f);

  // z falls with time: the first point is the hottest, the last the coldest.
  const ImRect first(h.point(0).x - 1.3f, h.point(0).y - 1.3f, h.point(0).x + 1.3f,
                     h.point(0).y + 1.3f);
  EXPECT_GE(h.shapes(xyzv_heat(1.0f), first).count, 6u);
  const ImRect last(h.point(39).x - 1.3f, h.point(39).y - 1.3f, h.point(39).x + 1.3f,
                    h.point(39).y + 1.3f);
  EXPECT_GE(h.shapes(xyzv_heat(0.0f), last).count, 6u);
}

TEST(XyzView, DraggingTurnsTheBoxAndTheWheelZooms) {
  XyzViewHost h;
  h.axes({1});
  h.ui.frames(2, h.body);
  const ImVec2 c = h.area.GetCenter();
  h.ui.mouse_move(c);
  h.ui.frame(h.body);
  h.ui.mouse_down(0);
  h.ui.frame(h.body);
  h.ui.mouse_move({c.x + 50.0f, c.y + 20.0f});
  h.ui.frame(h.body);
  h.ui.mouse_up(0);
  h.ui.frame(h.body);
  EXPECT_NEAR(h.w.settings.xyz.xyz_yaw, 0.7f + 0.5f, 1e-5f);
  EXPECT_NEAR(h.w.settings.xyz.xyz_pitch, 0.42f + 0.2f, 1e-5f);
  EXPECT_EQ(h.cursor, -100.0);  // a drag is no click

  h.ui.wheel(1.0f);  // one notch: 50 points
  h.ui.frame(h.body);
  EXPECT_NEAR(h.w.settings.xyz.xyz_zoom, std::exp(0.1f), 1e-5f);
  h.ui.wheel(-200.0f);
  h.ui.frame(h.body);
  EXPECT_FLOAT_EQ(h.w.settings.xyz.xyz_zoom, 0.2f);

  // Away from the view the wheel does nothing.
  h.ui.mouse_move({h.area.Max.x + 100.0f, h.area.Max.y + 100.0f});
  h.ui.frame(h.body);
  h.ui.wheel(5.0f);
  h.ui.frame(h.body);
  EXPECT_FLOAT_EQ(h.w.settings.xyz.xyz_zoom, 0.2f);
}

TEST(XyzView, AClickNearAPointMovesTheCursorToItsTime) {
  XyzViewHost h;
  h.axes({1, 2});
  h.ui.frames(2, h.body);
  const ImVec2 p = h.point(25);
  h.ui.click({p.x + 0.5f, p.y + 0.5f}, h.body);
  EXPECT_DOUBLE_EQ(h.cursor, h.cache().times[25]);
  EXPECT_NEAR(h.cursor, 2.5, 1e-12);

  // Far from every point (the top-left corner lies outside the box) nothing changes.
  h.ui.click({h.area.Min.x + 3.0f, h.area.Min.y + 3.0f}, h.body);
  EXPECT_NEAR(h.cursor, 2.5, 1e-12);
}

TEST(XyzViewMenu, RemovingTheZAxisLeavesOnlyTheFirstCurve) {
  XyzViewHost h;
  h.axes({1, 2, 3});
  h.ui.frames(2, h.body);
  h.open_menu();
  ASSERT_TRUE(h.menu_open());
  ASSERT_TRUE(h.enter(0, {"###xyz_z_axis"}));
  ASSERT_TRUE(h.click(1, {"Retirer l'axe Z"}));
  ASSERT_EQ(h.w.curves.size(), 1u);
  EXPECT_EQ(h.w.curves[0].channel, 1u);
  EXPECT_FALSE(h.menu_open());
  h.ui.frame(h.body);
  EXPECT_FALSE(h.cache().has_z);
}

// On a window without curves the picked channel becomes the Y axis, in the third series colour.
TEST(XyzViewMenu, AddingAZAxisToAnEmptyWindowMakesTheYAxis) {
  XyzViewHost h;
  h.ui.frames(2, h.body);
  h.open_menu();
  ASSERT_TRUE(h.menu_open());
  ASSERT_TRUE(h.enter(0, {"###xyz_add_z"}));
  ImGuiWindow* list = testing::active_window_with("channel_picker_list");
  const auto at = testing::item_on_column(h.ui, h.body, list, {2, "z"});
  ASSERT_TRUE(at);
  h.ui.click(*at, h.body);
  h.ui.frame(h.body);
  ASSERT_EQ(h.w.curves.size(), 1u);
  EXPECT_EQ(h.w.curves[0].channel, 2u);
  EXPECT_EQ(h.w.curves[0].color, xyzv_series(2));
  EXPECT_EQ(h.w.curves[0].full_max, 40.0);  // its values are computed at once
  EXPECT_TRUE(h.w.xy_x_curves.empty());
}

TEST(XyzViewMenu, ResetViewRestoresTheAnglesAndZoom) {
  XyzViewHost h;
  h.axes({1});
  h.w.settings.xyz.xyz_yaw = 12.0f;
  h.w.settings.xyz.xyz_pitch = -1.2f;
  h.w.settings.xyz.xyz_zoom = 6.0f;
  h.ui.frames(2, h.body);
  h.open_menu();
  ASSERT_TRUE(h.click(0, {"Réinitialiser la vue"}));
  EXPECT_FLOAT_EQ(h.w.settings.xyz.xyz_yaw, 0.7f);
  EXPECT_FLOAT_EQ(h.w.settings.xyz.xyz_pitch, 0.42f);
  EXPECT_FLOAT_EQ(h.w.settings.xyz.xyz_zoom, 1.0f);
}

}  // namespace
}  // namespace vexo
