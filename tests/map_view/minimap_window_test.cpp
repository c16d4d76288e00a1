// The circuit miniature in headless frames: what it shows without a session, its header
// buttons in each mode, the click that reveals a transparent frame and the timer that hides
// it again, a restored rectangle, and the car markers.
#include "map_view/minimap_window.h"

#include <gtest/gtest.h>

#include <chrono>

#include "VexoFramework/color.h"
#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "i18n/i18n.h"
#include "plot_view/common/floating_window.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::Drawn;
using fw::testing::HeadlessUi;

const ImRect kMiniwinArea{0, 0, 1000, 800};

struct MiniwinHost {
  MinimapState state = [] {
    MinimapState open;
    open.open = true;
    return open;
  }();
  std::vector<CarMarker> markers;
  const Dataset* session = nullptr;
  MinimapClock::time_point now = MinimapClock::time_point{} + std::chrono::hours(2);

  // The miniature's frame as the host gives it, on the host's clock reading `now`.
  std::function<void()> body() {
    return [this] {
      if (!state.open) return;
      refresh_minimap_track(state, session, "lat", "lng");
      PushedStyle pushed;
      const ImGuiWindowFlags flags = place_minimap_window(state, kMiniwinArea, pushed);
      MinimapClicks clicks;
      const FramedWindow framed = framed_window(
          minimap_window_name(state), kMinimapWindowFrame, kMiniwinArea, {},
          [&] { clicks = minimap_window_contents(state, markers); }, flags, pushed);
      const std::optional<ImRect> shown =
          framed.shown ? std::optional<ImRect>(framed.outer) : std::nullopt;
      if (const auto due = finish_minimap_frame(state, kMiniwinArea, shown, clicks, now)) {
        fw::context().request_repaint(*due);
      }
    };
  }
  std::string window_name() const {
    return "###miniature_circuit" + std::to_string(state.generation);
  }
};

std::size_t miniwin_icon_drawn(HeadlessUi& ui, std::string_view icon) {
  return ui.count_vertices_with_texture(
      fw::icon_image(icon, 14, fw::opaque(255, 255, 255)).texture);
}

TEST(MinimapWindow, ClosedDrawsNothingAndWithoutSessionShowsTheLastTrackOrItsAbsence) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  MiniwinHost host;
  host.state.open = false;
  ui.frames(2, host.body());
  EXPECT_EQ(ui.window_rect(host.window_name().c_str()).GetWidth(), 0.0f);

  host.state.open = true;
  // A car without a track has nowhere to go: it is not drawn.
  host.markers = {{std::nullopt, 45.0, 7.0, MapColor{200, 30, 30, 255}}};
  ui.frames(3, host.body());
  const ImRect window = ui.window_rect(host.window_name().c_str());
  EXPECT_EQ(ui.count_vertices(IM_COL32(200, 30, 30, 255)), 0u);
  host.markers.clear();
  ASSERT_GT(window.GetWidth(), 0.0f);
  // The default size, 12 points in from the area's bottom-right corner.
  EXPECT_NEAR(window.Max.x, 988.0f, 0.5f);
  EXPECT_NEAR(window.Max.y, 788.0f, 0.5f);
  EXPECT_NEAR(window.GetWidth(), 220.0f, 0.5f);
  EXPECT_NEAR(window.GetHeight(), 160.0f, 0.5f);
  // "Pas de trace GPS" in the weak text colour, about the middle of the window.
  const ImU32 weak = fw::to_im_u32(ui.fw().visuals.weak_text);
  const auto text = fw::testing::drawn_extent(ui, weak, Drawn::Glyphs, window);
  ASSERT_GT(text.count, 0u);
  EXPECT_NEAR(text.bounds.GetCenter().x, window.GetCenter().x, 12.0f);
  EXPECT_FALSE(host.state.track_key);

  // A track built earlier stays drawn while no session is given, and there is no car.
  host.state.track = {{45.0, 7.0}, {45.01, 7.02}, {45.02, 7.0}};
  ui.frame(host.body());
  EXPECT_EQ(fw::testing::drawn_extent(ui, weak, Drawn::Glyphs, window).count, 0u);
  const auto line = fw::testing::drawn_extent(ui, IM_COL32(40, 40, 40, 255), Drawn::Shapes, window);
  ASSERT_GT(line.count, 0u);
  EXPECT_TRUE(window.Contains(line.bounds));
  EXPECT_EQ(host.state.track.size(), 3u);
}

TEST(MinimapWindow, HeaderButtonsFollowTheModeAndActAfterTheFrame) {
  ScopedLang lang(Lang::En);
  HeadlessUi ui;
  MiniwinHost host;
  ui.frames(3, host.body());
  EXPECT_GT(miniwin_icon_drawn(ui, "x"), 0u);
  EXPECT_GT(miniwin_icon_drawn(ui, "eye-off"), 0u);
  EXPECT_EQ(miniwin_icon_drawn(ui, "check"), 0u);  // opaque: no hide button

  const auto icon_centre = [&](std::string_view icon) {
    const ImTextureID tex = fw::icon_image(icon, 14, fw::opaque(255, 255, 255)).texture;
    for (const auto& d : ui.draws()) {
      if (d.texture != tex || d.vertices.empty()) continue;
      ImRect r(d.vertices[0].pos, d.vertices[0].pos);
      for (const ImDrawVert& v : d.vertices) r.Add(v.pos);
      return r.GetCenter();
    }
    ADD_FAILURE() << icon << " not drawn";
    return ImVec2{-100, -100};
  };
  ui.click(icon_centre("eye-off"), host.body());
  EXPECT_TRUE(host.state.transparent);
  EXPECT_TRUE(host.state.frame_revealed);
  EXPECT_EQ(host.state.reveal_time, host.now);
  ui.frame(host.body());
  EXPECT_GT(miniwin_icon_drawn(ui, "check"), 0u);

  ui.click(icon_centre("check"), host.body());
  EXPECT_FALSE(host.state.frame_revealed);
  ui.mouse_move({10, 10});
  ui.frame(host.body());
  // Hidden frame: no header at all.
  EXPECT_EQ(miniwin_icon_drawn(ui, "x"), 0u);
  EXPECT_EQ(miniwin_icon_drawn(ui, "check"), 0u);

  // Back to opaque, then closed.
  host.state.transparent = false;
  ui.frame(host.body());
  ui.click(icon_centre("x"), host.body());
  EXPECT_FALSE(host.state.open);
  ui.frame(host.body());
  EXPECT_EQ(ui.window_rect(host.window_name().c_str()).GetWidth(), 0.0f);
}

TEST(MinimapWindow, ClickRevealsTheHiddenFrameWhichHidesOneAndAHalfSecondsAfterThePointerLeft) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui({.theme = fw::Theme::Night});
  MiniwinHost host;
  host.state.transparent = true;
  host.state.track = {{45.0, 7.0}, {45.01, 7.02}, {45.02, 7.0}};
  ui.mouse_move({10, 10});
  ui.frames(3, host.body());
  const ImRect window = ui.window_rect(host.window_name().c_str());
  ASSERT_GT(window.GetWidth(), 0.0f);
  // Practically invisible: the faint fill, the dark halo under the light track.
  EXPECT_GT(ui.count_vertices(fw::to_im_u32(fw::Color{6, 6, 6, 6}), window), 0u);
  const auto halo = fw::testing::drawn_extent(ui, IM_COL32(0, 0, 0, 190), Drawn::Shapes, window);
  const auto line =
      fw::testing::drawn_extent(ui, IM_COL32(225, 225, 225, 255), Drawn::Shapes, window);
  ASSERT_GT(halo.count, 0u);
  ASSERT_GT(line.count, 0u);
  EXPECT_LT(halo.last, line.first);  // the halo goes under the track

  ui.click(window.GetCenter(), host.body());
  EXPECT_TRUE(host.state.frame_revealed);
  EXPECT_EQ(host.state.reveal_time, host.now);
  ui.frame(host.body());
  EXPECT_EQ(ui.count_vertices(IM_COL32(0, 0, 0, 190), window), 0u);  // no halo with a frame
  EXPECT_GT(miniwin_icon_drawn(ui, "check"), 0u);
  // The revealed border is the theme's, at 35 %.
  const fw::Color quiet = fw::scaled(ui.fw().visuals.window_outline, 0.35f);
  EXPECT_GT(ui.count_vertices(fw::to_im_u32(quiet), window), 0u);

  // The pointer leaves: the frame stays for 1.5 s from the last time it was over it.
  const MinimapClock::time_point left = host.now;
  ui.mouse_move({10, 10});
  host.now = left + std::chrono::milliseconds(1000);
  ui.frame(host.body());
  EXPECT_TRUE(host.state.frame_revealed);
  EXPECT_LE(ui.fw().take_repaint_request(), 0.5 + 1e-6);
  host.now = left + std::chrono::milliseconds(1500);
  ui.frame(host.body());
  EXPECT_FALSE(host.state.frame_revealed);
  ui.frame(host.body());
  EXPECT_EQ(miniwin_icon_drawn(ui, "x"), 0u);
}

TEST(MinimapWindow, RestoredRectangleGivesItsSizeAtTheCornerAndANewIdentity) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  MiniwinHost host;
  ui.frames(2, host.body());
  // What a layout application does.
  host.state.last_rect = CornerRect{50, 60, 350, 260};
  host.state.pending_rect = host.state.last_rect;
  ++host.state.generation;
  ui.frames(3, host.body());
  EXPECT_FALSE(host.state.pending_rect);
  const ImRect window = ui.window_rect(host.window_name().c_str());
  EXPECT_NEAR(window.GetWidth(), 300.0f, 0.5f);
  EXPECT_NEAR(window.GetHeight(), 200.0f, 0.5f);
  EXPECT_NEAR(window.Max.x, 988.0f, 0.5f);
  EXPECT_NEAR(window.Max.y, 788.0f, 0.5f);
  EXPECT_EQ(host.state.last_rect,
            (CornerRect{window.Min.x, window.Min.y, window.Max.x, window.Max.y}));
}

TEST(MinimapWindow, MarkersAreDotsWithAWhiteRimAndAHeadingStroke) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  MiniwinHost host;
  host.state.track = {{45.0, 7.0}};  // one point: at the centre of the drawing area
  host.markers = {{0.0, 45.0, 7.0, MapColor{200, 30, 30, 255}},
                  {std::nullopt, 45.0, 7.0, MapColor{30, 30, 200, 255}}};
  ui.frames(3, host.body());
  const ImRect window = ui.window_rect(host.window_name().c_str());
  const auto red = fw::testing::drawn_extent(ui, IM_COL32(200, 30, 30, 255), Drawn::Shapes, window);
  const auto blue =
      fw::testing::drawn_extent(ui, IM_COL32(30, 30, 200, 255), Drawn::Shapes, window);
  ASSERT_GT(red.count, 0u);
  ASSERT_GT(blue.count, 0u);
  EXPECT_GT(ui.count_vertices(IM_COL32_WHITE, window), 0u);
  // The heading of 0 points north: the red shape reaches 10 points above the dot's centre.
  const ImVec2 centre = blue.bounds.GetCenter();
  EXPECT_NEAR(red.bounds.Min.y, centre.y - 10.0f, 1.5f);
  // Radius 5.5, less the half point of the anti-aliased fringe that fades out of the colour.
  EXPECT_NEAR(red.bounds.Max.y, centre.y + 5.0f, 0.5f);
  EXPECT_NEAR(blue.bounds.GetHeight(), 10.0f, 0.5f);
  // Drawn in order: the second car over the first.
  EXPECT_GT(blue.first, red.last);
}

}  // namespace
}  // namespace vexo
