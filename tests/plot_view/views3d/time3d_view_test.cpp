// The 3D time view in headless frames: the message of a window without visible curves, one and
// three planes, PageDown / PageUp over the view, a click on the front curve, rotation and zoom,
// the legend's side, and the right-click menu (the 3D switch, the front curve, the reset).

#include "plot_view/views3d/time3d_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/reports/lap_report_model.h"
#include "plot_model/views3d/time3d_model.h"
#include "plot_view/common/plot_host.h"
#include "plot_view/plot_testing.h"
#include "plot_view/reports/report_cells.h"
#include "plot_view/time_window_fixture.h"
#include "testing/headless_frame.h"
#include "testing/plot_window_cursor.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::IdPart;

// "a" a ramp 0 … 20, "b" a sine, "c" a falling ramp, one sample a second over 20 s.
Dataset t3v_session() {
  std::vector<double> sine(21), fall(21);
  for (std::size_t i = 0; i < 21; ++i) {
    sine[i] = std::sin(0.5 * static_cast<double>(i));
    fall[i] = 40.0 - static_cast<double>(i);
  }
  return testing::session_of(21, 1.0, {{"a", testing::ramp(21)}, {"b", sine}, {"c", fall}});
}

ImU32 t3v_u32(CurveColor c, double factor = 1.0) {
  return fw::to_im_u32(report_colour(scaled_curve_colour(c, factor)));
}

// A point on an item of a menu, searched from the top down so that a submenu below it does not
// open on the way and take the hover.
std::optional<ImVec2> t3v_menu_point(fw::testing::HeadlessUi& ui, const std::function<void()>& body,
                                     ImGuiWindow* menu, const std::vector<IdPart>& path) {
  if (!menu) return std::nullopt;
  std::vector<ImVec2> column;
  for (float y = menu->Rect().Min.y + 3.0f; y < menu->Rect().Max.y; y += 4.0f)
    column.push_back({menu->Rect().Min.x + 24.0f, y});
  return testing::point_on_item(ui, body, testing::window_item_id(menu, path), column);
}

struct Time3dViewHost : testing::HeadlessFrame {
  Dataset ds = t3v_session();
  PlotWindow w = new_plot_window(7, "3d", {}, YLayoutSharedAuto{});
  double cursor = 5.0;
  FrameContext ctx;
  void view() override {
    testing::take_moved(cursor, time_plot_3d(w, testing::at_cursor(ctx, cursor), ds));
  }

  explicit Time3dViewHost(std::vector<std::size_t> channels)
      : HeadlessFrame(testing::HostWindow{.name = "time3d_host"}) {
    w.settings.time3d.fx3d = true;
    for (const std::size_t c : channels) add_dropped_channel(w, ds, c);
    ui.frames(2, body);
  }
  CurveColor colour(std::size_t curve) const { return w.curves[curve].color; }
  // The line of a curve drawn as the front one (full colour) or behind it (dimmed).
  std::size_t front_line(std::size_t curve) { return shapes(t3v_u32(colour(curve))).count; }
  std::size_t back_line(std::size_t curve) { return shapes(t3v_u32(colour(curve), 0.75)).count; }
  // Where a scene point of the current view lands on the screen.
  ImVec2 screen(float x, float y, float z) const {
    const Time3dProjection p = time3d_projection(
        w.settings.time3d.fx3d_yaw, w.settings.time3d.fx3d_pitch, w.settings.time3d.fx3d_zoom,
        {area.Min.x, area.Min.y}, {area.Max.x, area.Max.y});
    const Vec2f at = time3d_project(p, x, y, z);
    return {at.x, at.y};
  }
  // The screen point of sample i of the curve in slot k.
  ImVec2 sample_point(std::size_t k, std::size_t i) const {
    const Time3dScene s = time3d_scene(w, FrameContext{}, ds, cursor);
    const Time3dLinePoint& p = s.planes.at(k).points.at(i);
    return screen(p.x, s.planes[k].depth, p.z);
  }
  void key_over_view(fw::Key key) {
    ui.mouse_move(area.GetCenter());
    ui.frame(body);
    ui.press(key);
    ui.frame(body);
  }
  std::optional<ImVec2> find(std::size_t depth, const std::vector<IdPart>& path) {
    return HeadlessFrame::find(depth, path, {.from = testing::ItemSearch::From::Top});
  }
};

ImU32 t3v_text_colour() {
  return fw::to_im_u32(fw::current_palette().plot_text);
}

// [SECTION] Drawing

// Without a visible curve the message stands in the middle in the plot-text colour; the
// information line stays at the bottom left.
TEST(Time3dView, WindowWithoutVisibleCurvesShowsTheMessageAndTheInformationLine) {
  Time3dViewHost h({});
  const ImRect middle(h.area.GetCenter().x - 250, h.area.GetCenter().y - 20,
                      h.area.GetCenter().x + 250, h.area.GetCenter().y + 20);
  const auto message = h.glyphs(t3v_text_colour(), middle);
  ASSERT_GT(message.count, 0u);
  EXPECT_NEAR(message.bounds.GetCenter().x, h.area.GetCenter().x, 2.0f);
  EXPECT_NEAR(message.bounds.GetCenter().y, h.area.GetCenter().y, 3.0f);
  const ImRect bottom(h.area.Min.x, h.area.Max.y - 20, h.area.Max.x, h.area.Max.y);
  const auto info = h.glyphs(t3v_text_colour(), bottom);
  ASSERT_GT(info.count, 0u);
  EXPECT_NEAR(info.bounds.Min.x, h.area.Min.x + 6.0f, 2.0f);
  EXPECT_LE(info.bounds.Max.y, h.area.Max.y - 3.0f);

  // A hidden curve counts as none.
  add_dropped_channel(h.w, h.ds, 0);
  h.w.curves[0].hidden = true;
  h.ui.frames(2, h.body);
  EXPECT_GT(h.glyphs(t3v_text_colour(), middle).count, 0u);
  EXPECT_EQ(h.front_line(0), 0u);
  h.w.curves[0].hidden = false;
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.glyphs(t3v_text_colour(), middle).count, 0u);
}

// One curve: its plane at depth 0 is the front one; the keys leave the index alone and are
// not taken from other widgets.
TEST(Time3dView, OneCurveIsTheFrontCurveAndTheKeysPassThrough) {
  Time3dViewHost h({0});
  EXPECT_GT(h.front_line(0), 0u);
  EXPECT_EQ(h.back_line(0), 0u);
  // The cursor dot sits on the line at the cursor (5 s of 0 … 20: value 5 of 0 … 20).
  const ImVec2 dot = h.screen(1.2f * 0.25f - 0.6f, 0.0f, 0.76f * 0.25f - 0.38f);
  const ImU32 cursor = fw::to_im_u32(fw::current_palette().cursor);
  const ImRect around(dot.x - 5, dot.y - 5, dot.x + 5, dot.y + 5);
  EXPECT_GT(h.shapes(cursor, around).count, 0u);

  h.key_over_view(fw::Key::PageDown);
  EXPECT_EQ(h.w.fx3d_front, 0u);
  EXPECT_FALSE(h.ui.fw().keyboard.consumed(fw::Key::PageDown));
}

// Three curves: PageDown over the view brings the second to the front, PageUp the first back;
// with the pointer elsewhere the keys do nothing.
TEST(Time3dView, PageDownAndPageUpBringTheCurvesToTheFrontInTurn) {
  Time3dViewHost h({0, 1, 2});
  EXPECT_GT(h.front_line(0), 0u);
  EXPECT_GT(h.back_line(1), 0u);
  EXPECT_GT(h.back_line(2), 0u);
  EXPECT_EQ(h.front_line(1), 0u);
  // The front plane is painted last: its line after the others'.
  EXPECT_GT(h.shapes(t3v_u32(h.colour(0))).first, h.shapes(t3v_u32(h.colour(1), 0.75)).last);

  h.key_over_view(fw::Key::PageDown);
  EXPECT_TRUE(h.ui.fw().keyboard.consumed(fw::Key::PageDown));
  EXPECT_EQ(h.w.fx3d_front, 1u);
  h.ui.frame(h.body);
  EXPECT_GT(h.front_line(1), 0u);
  EXPECT_EQ(h.front_line(0), 0u);
  EXPECT_GT(h.back_line(0), 0u);
  // The first curve went to the back slot: its plane lies deepest, at y = +0.45.
  const Time3dScene s = time3d_scene(h.w, FrameContext{}, h.ds, h.cursor);
  EXPECT_EQ(s.planes[2].curve, 0u);

  h.key_over_view(fw::Key::PageUp);
  EXPECT_EQ(h.w.fx3d_front, 0u);

  // A key with a modifier, or the pointer off the view, leaves the index.
  h.ui.mouse_move(h.area.GetCenter());
  h.ui.frame(h.body);
  h.ui.press(fw::Key::PageDown, fw::kShift);
  h.ui.frame(h.body);
  EXPECT_EQ(h.w.fx3d_front, 0u);
  h.ui.mouse_move({900, 700});
  h.ui.frame(h.body);
  h.ui.press(fw::Key::PageDown);
  h.ui.frame(h.body);
  EXPECT_EQ(h.w.fx3d_front, 0u);
  EXPECT_FALSE(h.ui.fw().keyboard.consumed(fw::Key::PageDown));

  // Hiding curves leaves an index larger than the visible count: taken modulo.
  h.w.fx3d_front = 5;
  h.w.curves[2].hidden = true;
  h.ui.frames(2, h.body);
  EXPECT_GT(h.front_line(1), 0u);
  EXPECT_EQ(h.front_line(0), 0u);
}

// The legend lines start 8 points in from the left edge with the left value mode, else end 8
// points in from the right edge, one every 17 points from the top + 6.
TEST(Time3dView, LegendSideFollowsTheValueMode) {
  Time3dViewHost h({0, 1});
  const auto legend = [&h](std::size_t curve, std::size_t line, bool left) {
    const float top = h.area.Min.y + 6.0f + 17.0f * static_cast<float>(line);
    const ImRect band = left ? ImRect(h.area.Min.x, top, h.area.Min.x + 260, top + 16)
                             : ImRect(h.area.Max.x - 260, top, h.area.Max.x, top + 16);
    return h.glyphs(t3v_u32(h.colour(curve)), band).bounds;
  };
  h.w.settings.time.value_mode = ValueMode::Right;
  h.ui.frames(2, h.body);
  EXPECT_NEAR(legend(0, 0, false).Max.x, h.area.Max.x - 8.0f, 2.0f);
  EXPECT_NEAR(legend(1, 1, false).Max.x, h.area.Max.x - 8.0f, 2.0f);
  // The front line carries the mark and is the wider one, "▶ a = 5,000" against "b = …".
  EXPECT_GT(legend(0, 0, false).GetWidth(), legend(1, 1, false).GetWidth());
  h.w.settings.time.value_mode = ValueMode::Left;
  h.ui.frames(2, h.body);
  EXPECT_NEAR(legend(0, 0, true).Min.x, h.area.Min.x + 8.0f, 2.0f);
  EXPECT_NEAR(legend(1, 1, true).Min.x, h.area.Min.x + 8.0f, 2.0f);
}

// [SECTION] Pointer

// A click on a point of the front curve moves the cursor to its time; a click far from it, or
// on the line of a plane behind, does not.
TEST(Time3dView, ClickOnTheFrontCurveMovesTheCursor) {
  Time3dViewHost h({0, 2});
  const ImVec2 on_front = h.sample_point(0, 12);
  h.ui.click({on_front.x + 3.0f, on_front.y + 2.0f}, h.body);
  EXPECT_EQ(h.cursor, 12.0);

  h.ui.click({h.area.Min.x + 5.0f, h.area.Min.y + 5.0f}, h.body);
  EXPECT_EQ(h.cursor, 12.0);

  // A point of the back plane's line at least 40 points from every front point.
  const Time3dScene s = time3d_scene(h.w, FrameContext{}, h.ds, h.cursor);
  std::optional<ImVec2> behind;
  for (std::size_t i = 0; i < s.planes[1].points.size() && !behind; ++i) {
    const ImVec2 p = h.sample_point(1, i);
    bool far = true;
    for (std::size_t j = 0; j < s.planes[0].points.size(); ++j) {
      const ImVec2 q = h.sample_point(0, j);
      far = far && (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) > 45.0f * 45.0f;
    }
    if (far && h.area.Contains(p)) behind = p;
  }
  ASSERT_TRUE(behind.has_value());
  h.ui.click(*behind, h.body);
  EXPECT_EQ(h.cursor, 12.0);
}

TEST(Time3dView, DragRotatesAndWheelZooms) {
  Time3dViewHost h({0});
  const ImVec2 from = h.area.GetCenter();
  h.ui.mouse_move(from);
  h.ui.frame(h.body);
  h.ui.mouse_down(0);
  h.ui.frame(h.body);
  h.ui.mouse_move({from.x + 50.0f, from.y - 20.0f});
  h.ui.frame(h.body);
  h.ui.mouse_up(0);
  h.ui.frame(h.body);
  EXPECT_NEAR(h.w.settings.time3d.fx3d_yaw, 0.55f + 0.5f, 1e-5f);
  EXPECT_NEAR(h.w.settings.time3d.fx3d_pitch, 0.35f - 0.2f, 1e-5f);
  EXPECT_EQ(h.cursor, 5.0);  // a drag is no click

  h.ui.wheel(1.0f);
  h.ui.frame(h.body);
  EXPECT_GT(h.w.settings.time3d.fx3d_zoom, 1.0f);
  h.ui.mouse_move({900, 700});
  h.ui.frame(h.body);
  const float zoom = h.w.settings.time3d.fx3d_zoom;
  h.ui.wheel(1.0f);
  h.ui.frame(h.body);
  EXPECT_EQ(h.w.settings.time3d.fx3d_zoom, zoom);
}

// [SECTION] Menu

TEST(Time3dMenu, FrontCurveRowsAndTheReset) {
  Time3dViewHost h({0, 1, 2});
  h.w.settings.time3d.fx3d_yaw = 2.0f;
  h.w.settings.time3d.fx3d_pitch = -1.0f;
  h.w.settings.time3d.fx3d_zoom = 3.0f;
  h.right_click(h.area.GetCenter());
  ASSERT_TRUE(h.menu_open());
  const auto menu_item = h.find(0, {"Courbe au premier plan"});
  ASSERT_TRUE(menu_item);
  h.ui.mouse_move(*menu_item);
  h.ui.frames(2, h.body);
  ASSERT_NE(h.level(1), nullptr);
  const auto row = h.find(1, {2, "● c"});
  ASSERT_TRUE(row);
  h.ui.click(*row, h.body);
  h.ui.frame(h.body);
  EXPECT_EQ(h.w.fx3d_front, 2u);
  EXPECT_FALSE(h.menu_open());
  h.ui.frame(h.body);
  EXPECT_GT(h.front_line(2), 0u);

  h.right_click(h.area.GetCenter());
  ASSERT_TRUE(h.menu_open());
  const auto reset = testing::item_on_column(h.ui, h.body, h.level(0), {"Réinitialiser la vue"});
  ASSERT_TRUE(reset);
  h.ui.click(*reset, h.body);
  EXPECT_EQ(h.w.settings.time3d.fx3d_yaw, 0.55f);
  EXPECT_EQ(h.w.settings.time3d.fx3d_pitch, 0.35f);
  EXPECT_EQ(h.w.settings.time3d.fx3d_zoom, 1.0f);
}

TEST(Time3dMenu, OneCurveHasNoFrontCurveSubmenu) {
  Time3dViewHost h({0});
  h.right_click(h.area.GetCenter());
  ASSERT_TRUE(h.menu_open());
  EXPECT_FALSE(h.find(0, {"Courbe au premier plan"}));
  EXPECT_TRUE(h.find(0, {"Réinitialiser la vue"}));
}

// Through the window host: unchecking "Vue 3D active" gives the window back to the 2D time
// view from the next frame.
TEST(Time3dMenu, SwitchOffReturnsTheWindowToThe2dView) {
  ScopedLang lang(Lang::Fr);
  testing::TimeWindows t(t3v_session());
  PlotWindow& w = t.add({0, 1}, {20, 20});
  w.settings.time3d.fx3d = true;
  t.frames(3);
  ASSERT_GT(t.ui.count_vertices(t3v_u32(w.curves[1].color, 0.75)), 0u);  // a plane behind

  t.right_click({400, 250});  // the middle of the window's 760 × 420 at (20, 20)
  ImGuiWindow* menu = testing::popup_level(0);
  ASSERT_NE(menu, nullptr);
  const std::function<void()> body = [&t] {
    t.build_context();
    for (PlotWindow& pw : t.windows)
      testing::show_plot_window_at(pw, t.context, t.data, t.cursor, {0, 0, 1280, 800});
  };
  const auto box = t3v_menu_point(t.ui, body, menu, {"Vue 3D active"});
  ASSERT_TRUE(box);
  t.ui.click(*box, body);
  EXPECT_FALSE(w.settings.time3d.fx3d);
  t.frames(2);
  EXPECT_EQ(t.ui.count_vertices(t3v_u32(w.curves[1].color, 0.75)), 0u);
}

}  // namespace
}  // namespace vexo
