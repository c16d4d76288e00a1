// The attached video in whole headless frames: its views as panes of the tiles (the F5
// layout keeps them) or as floating windows in the floating arrangement only, closed and
// added there; the places following compare mode; the timeline playing as the window does;
// a closed session taking the window with it.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>

#include "VexoFramework/keyboard.h"
#include "VexoFramework/testing/headless.h"
#include "app/frame_lookup_support.h"
#include "app/shell/app_update.h"
#include "app/shell_test_support.h"
#include "session/install/session_install.h"
#include "session/layout/window_refresh.h"
#include "session/shell/kind_state.h"
#include "testing/scoped_lang.h"
#include "video_player/video_player.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

// A player as an opening delivers it, whose decoding thread never sends anything.
VideoPlayer idle_player() {
  auto [ftx, frx] = make_bounded_channel<FrameMessage>(kFrameChannelCapacity);
  auto [ctx, crx] = make_channel<SeekCommand>();
  return new_video_player(PlayerStart{std::move(frx), std::move(ctx), nullptr, 1, 0, 60, 30},
                          PlayerClock::now());
}

// The active window whose name holds the text, else null.
const ImGuiWindow* shown_window(std::string_view part) {
  for (const ImGuiWindow* w : GImGui->Windows) {
    if (w->Active && std::string_view(w->Name).find(part) != std::string_view::npos) return w;
  }
  return nullptr;
}

// The pane bodies of the tiles drawn in the last frame.
int shown_tiles() {
  int n = 0;
  for (const ImGuiWindow* w : GImGui->Windows) {
    if (w->Active && std::string_view(w->Name).find("/tile_") != std::string_view::npos) ++n;
  }
  return n;
}

class VideoWindowFrame : public ::testing::Test {
 protected:
  ScopedLang lang_{Lang::Fr};
  testing::TempHome home_;
  HeadlessUi ui_;

  // A session with a video window of one view facing front, its player already open.
  AppState start(WindowArrangement arrangement) {
    AppState s = testing::started_app();
    s.view.arrangement = arrangement;
    s.loaded.session = testing::north_east_session();
    s.media.video = new_video_window(VideoSource{"/videos/onboard.mp4", std::nullopt, 0.0, false});
    s.media.video->player = idle_player();
    return s;
  }

  void run(AppState& s, int frames = 1) {
    ui_.frames(frames, [&] { app_update(s); });
  }
};

TEST_F(VideoWindowFrame, TheVideoLayoutShowsEachViewAsAPaneUnderItsDirection) {
  AppState s = start(WindowArrangement::Tiles);
  s.view.windows.push_back(new_plot_window(1, "W1", {}, YLayoutSharedAuto{}));
  run(s);
  EXPECT_EQ(shown_tiles(), 2);
  // F5: the video's first view alone, the plot window left out.
  ui_.press(fw::Key::F5);
  run(s, 2);
  EXPECT_EQ(s.view.layout_preset, LayoutPreset::Video);
  EXPECT_EQ(s.view.maximized_pane, (PaneRef{kPaneView360, 0}));
  const WindowKind* kind = s.kinds.find(kPaneView360);
  ASSERT_TRUE(kind && kind->title);
  EXPECT_EQ(kind->title(kind_reads(s), 0), "Vidéo · Avant");
  EXPECT_EQ(shown_tiles(), 1);
  // The Windows menu's row adds a view: a second pane, facing right, beside the first once
  // the tiling is back.
  add_video_view(*s.media.video);
  s.view.maximized_pane.reset();
  run(s, 2);
  EXPECT_EQ(kind->title(kind_reads(s), 1), "Vidéo · Droite");
  EXPECT_EQ(shown_tiles(), 2);
  EXPECT_EQ(shown_window("###video_view"), nullptr);  // panes, not windows
  ScopedLang english(Lang::En);
  EXPECT_EQ(kind->title(kind_reads(s), 0), "Video · Front");
}

TEST_F(VideoWindowFrame, TheVideoKindTitlesClosesAndDrawsByViewId) {
  AppState s = start(WindowArrangement::Tiles);
  add_video_view(*s.media.video);
  add_video_view(*s.media.video);
  const WindowKind* kind = s.kinds.find(kPaneView360);
  ASSERT_TRUE(kind && kind->title && kind->close && kind->draw);
  EXPECT_EQ(kind->title(kind_reads(s), 99), "Vidéo · ");  // a view that is gone
  KindState lent = kind_state(s);
  kind->close(lent, 1);
  ASSERT_EQ(s.media.video->views.size(), 2u);
  EXPECT_EQ(s.media.video->views[0].view_id, 0u);
  EXPECT_EQ(s.media.video->views[1].view_id, 2u);
  kind->close(lent, 7);  // an id no view has changes nothing
  EXPECT_EQ(s.media.video->views.size(), 2u);
  s.media.video.reset();
  EXPECT_EQ(kind->title(kind_reads(s), 0), "Vidéo · ");
  kind->close(lent, 0);
}

TEST_F(VideoWindowFrame, FloatingViewsAreWindowsOfTheirOwnOnlyInTheFloatingArrangement) {
  AppState s = start(WindowArrangement::Floating);
  run(s, 2);
  const ImGuiWindow* w = shown_window("###video_view0");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Size.x, 640.0f);
  EXPECT_EQ(w->Size.y, 420.0f);

  s.view.arrangement = WindowArrangement::Tiles;
  run(s, 2);
  EXPECT_EQ(shown_window("###video_view0"), nullptr);

  // Without a session nothing floats either.
  s.view.arrangement = WindowArrangement::Floating;
  s.loaded.session.reset();
  run(s, 2);
  EXPECT_EQ(shown_window("###video_view0"), nullptr);
}

TEST_F(VideoWindowFrame, AFloatingViewStaysOverTheCentralArea) {
  AppState s = start(WindowArrangement::Floating);
  run(s, 2);
  const ImGuiWindow* w = shown_window("###video_view0");
  ASSERT_NE(w, nullptr);
  const std::string name = w->Name;
  ui_.frame([&] {
    app_update(s);
    ImGui::SetWindowPos(name.c_str(), ImVec2(5000, 5000));
  });
  run(s, 2);
  const ImRect central = ui_.window_rect("vexo_central");
  const ImRect shown = ui_.window_rect(name.c_str());
  EXPECT_LE(shown.Max.x, central.Max.x + 1);
  EXPECT_LE(shown.Max.y, central.Max.y + 1);
  EXPECT_GE(shown.Min.x, central.Min.x - 1);
}

TEST_F(VideoWindowFrame, ClosingAFloatingViewRemovesThatViewOnly) {
  AppState s = start(WindowArrangement::Floating);
  add_video_view(*s.media.video);
  run(s, 2);
  const ImGuiWindow* first = shown_window("###video_view0");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(shown_window("###video_view1"), nullptr);
  const std::string name = first->Name;
  // The first lies under the second: bring it up before clicking its close button.
  ui_.frame([&] {
    app_update(s);
    ImGui::SetWindowFocus(name.c_str());
  });
  run(s);
  ui_.click(testing::close_button_centre(ui_, name.c_str()), [&] { app_update(s); });
  ASSERT_EQ(s.media.video->views.size(), 1u);
  EXPECT_EQ(s.media.video->views[0].view_id, 1u);
  run(s, 2);
  EXPECT_EQ(shown_window("###video_view0"), nullptr);
  EXPECT_NE(shown_window("###video_view1"), nullptr);
}

TEST_F(VideoWindowFrame, PlacesFollowCompareMode) {
  AppState s = start(WindowArrangement::Tiles);
  s.loaded.session_laps = {Lap{1, 0, 8}, Lap{2, 8, 19.9}};
  s.compare.compare_mode = true;
  s.compare.compared_entries = {ComparedEntry{CompareMain{}, 1, 0.0, CurveColor{}}};
  run(s);
  ASSERT_EQ(s.media.video->places.size(), 1u);
  EXPECT_EQ(s.media.video->places[0].place_key, "None:Some(1)");
  s.compare.compare_mode = false;
  run(s);
  EXPECT_TRUE(s.media.video->places.empty());
}

TEST_F(VideoWindowFrame, TheTimelinePlaysAsTheVideoWindowDoes) {
  AppState s = start(WindowArrangement::Tiles);
  const auto frame_plays = [&s] {
    return build_frame_context(s.loaded, s.compare, s.view, s.analysis, s.media).playing;
  };
  run(s);
  EXPECT_FALSE(frame_plays());
  s.media.video->playing = true;
  run(s);
  EXPECT_TRUE(frame_plays());
  s.media.video.reset();
  run(s);
  EXPECT_FALSE(frame_plays());
}

TEST_F(VideoWindowFrame, ClosingTheSessionDropsTheVideoWindow) {
  AppState s = start(WindowArrangement::Tiles);
  run(s);
  close_session(s, false);
  EXPECT_FALSE(s.media.video);
  run(s);  // a frame without session nor video
}

}  // namespace
}  // namespace vexo
