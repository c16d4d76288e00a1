// The floating GPS map window in headless frames: shown while open, its default size, its
// one-shot placement, maximising and staying inside the central area.

#include <gtest/gtest.h>

#include "map_view_testing.h"

namespace vexo {
namespace {

// Runs the floating map window in headless frames and checks the rectangle it reports, which is
// empty when no window is shown. Between frames the tests change the open flag, a placement, a
// maximise request or the surrounding area; window_body hands these to show_gps_map_window and
// keeps the result in shown. Because window_body captures this, a copied host would still draw and
// record through the original.
struct GpsMapWindowHost : testing::MapViewTestHost {
  ImRect shell_area{{100, 100}, {1000, 700}};
  std::optional<ImRect> shown;
  std::function<void()> window_body = [this] {
    shown = testing::show_gps_map_window(state, frame, shell_area, ds, cursor);
  };
  // Padding counts on both sides, so a padding of 8 adds 16 to each dimension. It is read from the
  // current ImGui style, so it needs a live context.
  ImVec2 margins() const {
    const ImVec2 pad = ImGui::GetStyle().WindowPadding;
    return {pad.x * 2, pad.y * 2};
  }
};

void gps_map_window_expect_rect(const ImRect& got, ImVec2 min, ImVec2 size) {
  EXPECT_FLOAT_EQ(got.Min.x, min.x);
  EXPECT_FLOAT_EQ(got.Min.y, min.y);
  EXPECT_FLOAT_EQ(got.GetWidth(), size.x);
  EXPECT_FLOAT_EQ(got.GetHeight(), size.y);
}

TEST(GpsMapWindow, OpensAt520By420WithoutATitleBarInsideTheArea) {
  GpsMapWindowHost h;
  h.ui.frames(2, h.window_body);
  ASSERT_TRUE(h.shown);
  EXPECT_FLOAT_EQ(h.shown->GetWidth(), 520.0f);
  EXPECT_FLOAT_EQ(h.shown->GetHeight(), 420.0f);
  EXPECT_GE(h.shown->Min.x, h.shell_area.Min.x);
  EXPECT_GE(h.shown->Min.y, h.shell_area.Min.y);
  // The reported rectangle must match the window really drawn. ImGui takes the identity from the
  // part after ###, so the visible title may change without losing the window.
  const ImRect drawn = h.ui.window_rect("Carte GPS###gps_map_window7");
  EXPECT_EQ(drawn.Min.x, h.shown->Min.x);
  EXPECT_EQ(drawn.Min.y, h.shown->Min.y);
  const ImGuiWindow* w = testing::active_window("Carte GPS###gps_map_window7");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->TitleBarHeight(), 0.0f);
}

TEST(GpsMapWindow, AClosedMapShowsNoWindow) {
  GpsMapWindowHost h;
  h.state.open = false;
  h.ui.frame(h.window_body);
  EXPECT_FALSE(h.shown);
  EXPECT_EQ(h.ui.window_rect("Carte GPS###gps_map_window7").GetWidth(), 0.0f);
}

TEST(GpsMapWindow, APlacementAppliesForOneFrameAndTheWindowStaysInsideTheArea) {
  GpsMapWindowHost h;
  h.ui.frame(h.window_body);
  // The size is that of the content: 200 × 100 comes out larger by the margins.
  h.state.placement = PlotWindowPlacement{{300, 200}, true, {200, 100}};
  h.ui.frame(h.window_body);
  EXPECT_FALSE(h.state.placement);
  ASSERT_TRUE(h.shown);
  gps_map_window_expect_rect(*h.shown, {300, 200}, {200 + h.margins().x, 100 + h.margins().y});

  // Put past the area's bottom-right corner, it comes back inside at the next frame.
  h.state.placement = PlotWindowPlacement{{950, 680}, true, {200, 100}};
  // The first frame applies the placement, the second pulls the window back. Its right edge would
  // pass 1150 against a limit of 1000; it is moved, not shrunk, so the width stays.
  h.ui.frames(2, h.window_body);
  ASSERT_TRUE(h.shown);
  EXPECT_FLOAT_EQ(h.shown->Max.x, h.shell_area.Max.x);
  EXPECT_FLOAT_EQ(h.shown->Max.y, h.shell_area.Max.y);
  EXPECT_FLOAT_EQ(h.shown->GetWidth(), 200 + h.margins().x);
}

TEST(GpsMapWindow, MaximisingFillsTheAreaAndNeverGoesBelow60By30) {
  struct Case {
    ImRect shell_area;
    bool tiny;  // smaller than 60 × 30 once the margins are taken off
  };
  // The second area is only 40 × 20, so the window overflows it but still starts at its top-left
  // corner.
  for (const Case c : {Case{{{100, 100}, {1000, 700}}, false}, Case{{{10, 20}, {50, 40}}, true}}) {
    GpsMapWindowHost h;
    h.shell_area = c.shell_area;
    h.ui.frame(h.window_body);
    h.state.maximize_request = true;
    h.ui.frame(h.window_body);
    // The request is used up within one frame and leaves no placement behind for the next.
    EXPECT_FALSE(h.state.maximize_request);
    EXPECT_FALSE(h.state.placement);
    ASSERT_TRUE(h.shown);
    const ImVec2 m = h.margins();
    const ImVec2 outer = c.tiny ? ImVec2{60 + m.x, 30 + m.y} : c.shell_area.GetSize();
    gps_map_window_expect_rect(*h.shown, c.shell_area.Min, outer);
  }
}

TEST(GpsMapWindow, TheTitleRowClosesAndMaximisesTheWindow) {
  GpsMapWindowHost h;
  h.body = h.window_body;
  h.state.placement = PlotWindowPlacement{{0, 0}, true, {600, 400}};
  h.shell_area = ImRect{{0, 0}, {1280, 800}};
  h.ui.frame(h.body);
  const auto host_name = "Carte GPS###gps_map_window7";
  ImGuiWindow* w = testing::active_window(host_name);
  ASSERT_NE(w, nullptr);
  const float y = w->DC.CursorStartPos.y + ImGui::GetFrameHeight() * 0.5f;
  // The window's position and size are read at each call, so the search for the close button spans
  // the maximised width.
  auto control = [&](std::string_view id) {
    return testing::point_on_item_rightwards(
        h.ui, h.body, testing::window_item_id(w, {"gps_map_view", "map_title_row", id}),
        {w->Pos.x + 4, y}, w->Pos.x + w->Size.x);
  };
  const auto maximize = control("map_maximize");
  ASSERT_TRUE(maximize);
  h.ui.click(*maximize, h.body);
  h.ui.frame(h.body);
  gps_map_window_expect_rect(*h.shown, {0, 0}, {1280, 800});

  const auto close = control("map_close");
  ASSERT_TRUE(close);
  h.ui.click(*close, h.body);
  EXPECT_FALSE(h.state.open);
  h.ui.frame(h.body);
  EXPECT_FALSE(h.shown);
}

}  // namespace
}  // namespace vexo
