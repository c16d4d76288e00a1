// The single picture of a view: the current frame converted and shown, converted again only
// when the frame changes, uploaded into the same texture while its size holds; the
// placeholder and the opening error; the Space key and the timeline acting on the window.
#include "video_view/video_pane.h"

#include <gtest/gtest.h>

#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/paint.h"
#include "video_view/pane_rig.h"

namespace vexo {
namespace {

using testing::grey_set;
using testing::PaneHost;
using testing::still_player;

// The pixels the pane must show for a frame set: the player's own conversion.
std::vector<std::uint8_t> converted(const FrameSet& set) {
  const std::optional<RgbaImage> image = current_frame_rgba(set.frames);
  return image ? image->pixels : std::vector<std::uint8_t>{};
}

struct PictureHost : PaneHost {
  PictureHost() {
    window.player.emplace(still_player(60.0));
    window.player->current = grey_set(8, 4, 40, 1.0);
  }
  const fw::RgbaImage* shown_image() { return ui.textures().image(shown_texture()); }
};

TEST(VideoPane, ShowsTheCurrentFrameAsItsPicture) {
  PictureHost h;
  h.ui.frame(h.body);
  ASSERT_NE(h.shown_texture(), nullptr);
  const fw::RgbaImage* image = h.shown_image();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 8);
  EXPECT_EQ(image->height, 4);
  EXPECT_EQ(image->pixels, converted(*h.window.player->current));
  EXPECT_GT(h.ui.count_vertices_with_texture(h.shown_texture()), 0u);
  EXPECT_EQ(h.first_view().view_frame_time_s, 1.0);
}

TEST(VideoPane, ConvertsAgainOnlyWhenTheFrameTimeChanges) {
  PictureHost h;
  h.ui.frame(h.body);
  ASSERT_NE(h.shown_image(), nullptr);
  const std::vector<std::uint8_t> first = h.shown_image()->pixels;
  // The same time with other bytes: the picture shown is kept, not converted again.
  h.window.player->current = grey_set(8, 4, 200, 1.0);
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.shown_image()->pixels, first);
  // A new time: converted, into the same texture.
  const ImTextureID texture = h.shown_texture();
  const std::size_t live = h.ui.textures().live_count();  // icons included
  h.window.player->current = grey_set(8, 4, 200, 1.04);
  h.ui.frame(h.body);
  EXPECT_EQ(h.shown_texture(), texture);
  EXPECT_EQ(h.shown_image()->pixels, converted(*h.window.player->current));
  EXPECT_EQ(h.ui.textures().live_count(), live);
  EXPECT_EQ(h.first_view().view_frame_time_s, 1.04);
}

TEST(VideoPane, ANewFrameSizeTakesANewTextureAndReleasesTheOld) {
  PictureHost h;
  h.ui.frame(h.body);
  const ImTextureID old = h.shown_texture();
  const std::size_t live = h.ui.textures().live_count();
  h.window.player->current = grey_set(16, 8, 90, 2.0);
  h.ui.frame(h.body);
  EXPECT_NE(h.shown_texture(), old);
  EXPECT_EQ(h.ui.textures().image(old), nullptr);
  ASSERT_NE(h.shown_image(), nullptr);
  EXPECT_EQ(h.shown_image()->width, 16);
  EXPECT_EQ(h.ui.textures().live_count(), live);
}

TEST(VideoPane, ATurnedThreeSixtyViewIsRenderedAgainAndAFlatOneIsNot) {
  for (const bool spherical : {true, false}) {
    SCOPED_TRACE(spherical);
    PictureHost h;
    h.window.spherical = spherical;
    h.ui.frame(h.body);
    EXPECT_EQ(h.first_view().rendered_angles[0], h.first_view().yaw);
    h.first_view().yaw += 10.0f;  // the same frame, another direction
    h.ui.frame(h.body);
    EXPECT_EQ(h.first_view().rendered_angles[0] == h.first_view().yaw, spherical);
  }
}

TEST(VideoPane, KeepsItsPictureWhenThePlayerHasNoFrame) {
  PictureHost h;
  h.ui.frame(h.body);
  const ImTextureID texture = h.shown_texture();
  h.window.player->current.reset();
  h.ui.frame(h.body);
  EXPECT_EQ(h.shown_texture(), texture);
  EXPECT_GT(h.ui.count_vertices_with_texture(texture), 0u);
}

TEST(VideoPane, MeasuresThePictureAreaIntoTheView) {
  PictureHost h;
  h.ui.frame(h.body);
  const PixelSize size = h.first_view().display_size;
  EXPECT_EQ(size.width, static_cast<std::uint32_t>(h.area.GetWidth()));
  EXPECT_GT(size.height, 16u);
  EXPECT_LT(size.height, static_cast<std::uint32_t>(h.area.GetHeight()));
}

TEST(VideoPane, ADecoderErrorShowsInThePlaceholderInTheDangerColour) {
  PaneHost h;
  h.window.player.emplace(still_player(60.0));
  const ImU32 danger = fw::widget_color(fw::current_palette().loss);
  h.ui.frame(h.body);
  EXPECT_EQ(h.glyphs(danger).count, 0u);  // "Décodage…" in the label colour
  {
    std::lock_guard lock(h.window.player->status->mutex);
    h.window.player->status->status.error = "décodeur introuvable";
  }
  h.ui.frame(h.body);
  EXPECT_GT(h.glyphs(danger).count, 0u);
  EXPECT_EQ(h.shown_texture(), nullptr);
}

TEST(VideoPane, AnOpenErrorReplacesThePictureArea) {
  PictureHost h;
  h.window.open_error = "Fichier illisible";
  const PixelSize before = h.first_view().display_size;
  h.ui.frame(h.body);
  EXPECT_EQ(h.shown_texture(), nullptr);  // nothing converted, nothing drawn
  EXPECT_EQ(h.first_view().display_size, before);
  EXPECT_GT(h.glyphs(fw::widget_color(fw::current_palette().loss)).count, 0u);
}

TEST(VideoPane, AnUnknownViewDrawsNothing) {
  PictureHost h;
  h.view_id = 99;
  h.ui.frame(h.body);
  EXPECT_EQ(h.action, VideoPaneAction::None);
  EXPECT_EQ(h.ui.textures().live_count(), 0u);  // not even the bar's icons
}

// [SECTION] The Space key

struct SpaceCase {
  const char* what;
  bool pointer_over_pane;
  bool text_field_focused;
  bool toggles;
};

TEST(VideoPane, SpaceTogglesPlaybackOnlyOverThePaneAndOutsideTextFields) {
  const SpaceCase cases[] = {
      {"over the pane", true, false, true},
      {"pointer elsewhere", false, false, false},
      {"typing in a field", true, true, false},
  };
  for (const SpaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    PaneHost h;
    h.focus_text_field = c.text_field_focused;
    h.ui.frame(h.body);
    h.ui.mouse_move(c.pointer_over_pane ? h.area.GetCenter() : ImVec2{900, 700});
    h.ui.frame(h.body);
    h.ui.press(fw::Key::Space);
    h.ui.frame(h.body);
    EXPECT_EQ(h.window.playing, c.toggles);
  }
}

TEST(VideoPane, SpaceAtTheSessionEndStartsALinkedWindowFromTheFirstSample) {
  PaneHost h;
  h.session.time = {10.0, 11.0, 12.0};
  h.cursor = 12.0;
  h.ui.mouse_move(h.area.GetCenter());
  h.ui.frames(2, h.body);
  h.ui.mouse_move(h.area.GetCenter());
  h.ui.press(fw::Key::Space);
  h.ui.frame(h.body);
  EXPECT_TRUE(h.window.playing);
  EXPECT_EQ(h.cursor, 10.0);
}

// [SECTION] The timeline

TEST(VideoPane, StepsOnTheTimelineMoveTheCursorThroughTheOffset) {
  PictureHost h;
  h.window.offset_s = 2.0;
  h.cursor = 3.0;  // video time 5
  h.ui.frame(h.body);
  ASSERT_TRUE(h.click_on_row(1, h.timeline_item("+5 s")));
  EXPECT_NEAR(h.window.clock_s, 10.0, 1e-9);
  EXPECT_NEAR(h.cursor, 8.0, 1e-9);
}

// [SECTION] The warning row and shutdown

// Vertices of a colour drawn with a texture other than the font atlas: tinted icons.
std::size_t tinted_icon_vertices(const PaneHost& h, ImU32 colour) {
  std::size_t n = 0;
  for (const auto& d : h.ui.draws()) {
    if (d.texture == ImGui::GetIO().Fonts->TexID) continue;
    for (const ImDrawVert& v : d.vertices) n += v.col == colour;
  }
  return n;
}

TEST(VideoPane, TheWarningRowShowsOnlyWhileTheCursorIsOutsideTheVideo) {
  PaneHost h;
  const ImU32 danger = fw::widget_color(fw::current_palette().loss);
  h.ui.frame(h.body);
  EXPECT_EQ(tinted_icon_vertices(h, danger), 0u);
  h.window.outside_by_s = 1200.0;
  h.ui.frame(h.body);
  EXPECT_GT(tinted_icon_vertices(h, danger), 0u);
}

TEST(VideoPane, APictureKeptAfterTheInterfaceClosedIsReleasedSafely) {
  std::optional<VideoWindow> kept;
  {
    PictureHost h;
    h.ui.frame(h.body);
    ASSERT_NE(h.shown_texture(), nullptr);
    kept.emplace(std::move(h.window));
  }              // the framework and its texture backend are gone
  kept.reset();  // its texture's release must not reach them (the sanitizers check)
}

}  // namespace
}  // namespace vexo
