// The transport bar's controls in a drawn pane: play and pause enabled by turns, the link,
// the 360 buttons only for a 360 video, the view buttons' requests, and the engine panel's
// report put on the clipboard.
#include "video_view/transport_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/paint.h"
#include "video_view/pane_rig.h"

namespace vexo {
namespace {

using testing::PaneHost;
using testing::still_player;

// Both buttons are tried in turn on one window, so each click starts from the state the last one
// left. Starting must also leave last_tick empty.
TEST(TransportBar, PlayStartsAndOnlyPauseStopsWhilePlaying) {
  PaneHost h;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.click_on_row(0, h.pane_item("video_play")));
  EXPECT_TRUE(h.window.playing);
  EXPECT_FALSE(h.window.last_tick);
  // While playing the play button is disabled: a click on it changes nothing.
  if (const std::optional<ImVec2> play = h.find_on_row(0, h.pane_item("video_play"))) {
    // A disabled button may not report itself as hovered, in which case there is no point to
    // click; either way the window must still be playing afterwards.
    h.ui.click(*play, h.body);
  }
  EXPECT_TRUE(h.window.playing);
  ASSERT_TRUE(h.click_on_row(0, h.pane_item("video_pause")));
  EXPECT_FALSE(h.window.playing);
}

// The clock sits at the 30 s end, so play has to go back to zero instead of stopping at once. The
// cursor follows as clock minus offset: 30 - 2 = 28 before the click, 0 - 2 = -2 after it, even
// though the window is not linked.
TEST(TransportBar, PlayOnAnUnlinkedWindowAtTheVideoEndRestartsAtZero) {
  PaneHost h;
  h.window.settings.linked = false;
  h.window.player.emplace(still_player(30.0));
  h.window.clock_s = 30.0;
  h.window.offset_s = 2.0;
  h.cursor = 28.0;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.click_on_row(0, h.pane_item("video_play")));
  EXPECT_TRUE(h.window.playing);
  EXPECT_EQ(h.window.clock_s, 0.0);
  EXPECT_EQ(h.cursor, -2.0);
}

// Linking moves the session cursor to the video and not the reverse: clock 10 minus offset 2 gives
// 8.
TEST(TransportBar, LinkingMovesTheCursorToTheVideosInstant) {
  PaneHost h;
  h.window.settings.linked = false;
  h.window.offset_s = 2.0;
  h.window.clock_s = 10.0;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.click_on_row(0, h.pane_item("video_link")));
  EXPECT_TRUE(h.window.settings.linked);
  EXPECT_EQ(h.cursor, 8.0);
}

TEST(TransportBar, AFlatVideoHasNoThreeSixtyControls) {
  struct Case {
    bool spherical;
    bool shown;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.spherical);
    // A new host for each case, so no control or id is left over from the other kind of video.
    PaneHost h;
    h.window.spherical = c.spherical;
    h.ui.frame(h.body);
    for (const char* id : {"video_mount", "video_freeze", "video_add_view"}) {
      SCOPED_TRACE(id);
      EXPECT_EQ(h.find_on_row(0, h.pane_item(id)).has_value(), c.shown);
    }
  }
}

// Switching the sound off also clears the old failure, so switching it on again starts without an
// error.
TEST(TransportBar, TheSoundButtonSwitchesSoundAndGoesWithComparedLaps) {
  PaneHost h;
  h.window.sound_on = true;
  h.window.sound_error = "Internal data stream error.";
  h.ui.frame(h.body);
  ASSERT_TRUE(h.click_on_row(0, h.pane_item("video_sound")));
  EXPECT_FALSE(h.window.sound_on);
  EXPECT_FALSE(h.window.sound_error);
  ASSERT_TRUE(h.click_on_row(0, h.pane_item("video_sound")));
  EXPECT_TRUE(h.window.sound_on);

  // One compared place is enough to remove the button, even though it has no player yet.
  h.window.places.emplace_back().source.path = "/videos/other.mp4";
  h.ui.frame(h.body);
  EXPECT_FALSE(h.find_on_row(0, h.pane_item("video_sound")));
}

// The colour needs both conditions: an error kept from earlier must not tint the icon while the
// sound is off.
TEST(TransportBar, AFailingSoundTurnsItsIconToTheDangerColourWhileOn) {
  struct Case {
    const char* name;
    bool on;
    bool error;
    bool danger;
  } cases[] = {
      {"on and failing", true, true, true},
      {"on", true, false, false},
      {"off with an old failure", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PaneHost h;
    h.window.sound_on = c.on;
    if (c.error) h.window.sound_error = "Internal data stream error.";
    const ImU32 danger = fw::widget_color(fw::current_palette().loss);
    h.ui.frame(h.body);
    // Shapes and glyphs are added up so that the check does not depend on which of the two draws
    // the icon.
    const std::size_t drawn = h.shapes(danger).count + h.glyphs(danger).count;
    EXPECT_EQ(drawn > 0, c.danger) << drawn;
  }
}

// Only the release sets user_view_choice; freezing the angle must leave it false.
TEST(TransportBar, FreezingLocksTheAngleAndReleasingMarksTheUsersChoice) {
  PaneHost h;
  h.window.spherical = true;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.click_on_row(0, h.pane_item("video_freeze")));
  EXPECT_TRUE(h.window.settings.angle_locked);
  EXPECT_FALSE(h.window.user_view_choice);
  ASSERT_TRUE(h.click_on_row(0, h.pane_item("video_freeze")));
  EXPECT_FALSE(h.window.settings.angle_locked);
  EXPECT_TRUE(h.window.user_view_choice);
}

TEST(TransportBar, TheViewButtonsAskToCloseOrAddAView) {
  PaneHost h;
  h.window.spherical = true;
  h.ui.frame(h.body);
  const std::optional<ImVec2> close = h.find_on_row(0, h.pane_item("video_close_view"));
  ASSERT_TRUE(close);
  VideoPaneAction seen = VideoPaneAction::None;
  // PaneHost::view overwrites `action` in each frame it draws, so this wrapper keeps the last real
  // request even if a later frame of the same click returns None.
  const auto body = [&] {
    h.body();
    if (h.action != VideoPaneAction::None) seen = h.action;
  };
  h.ui.click(*close, body);
  EXPECT_EQ(seen, VideoPaneAction::CloseView);
  // Cleared so that the second check cannot pass on the first click's request.
  seen = VideoPaneAction::None;
  const std::optional<ImVec2> add = h.find_on_row(0, h.pane_item("video_add_view"));
  ASSERT_TRUE(add);
  h.ui.click(*add, body);
  EXPECT_EQ(seen, VideoPaneAction::AddView);
  EXPECT_EQ(h.window.views.size(), 1u);  // the caller adds it
}

TEST(TransportBar, TheEnginePanelCopiesTheReportAndCloses) {
  PaneHost h;
  h.window.player.emplace(still_player(30.0));
  // Emptied first, so the text read back below can only come from the copy button.
  ImGui::SetClipboardText("");
  h.ui.frame(h.body);
  // With "###", ImGui makes the id from that part of the label alone, so the button is found
  // whatever readout text it shows.
  ASSERT_TRUE(h.click_on_row(0, h.pane_item("###video_readout")));
  h.ui.frame(h.body);
  ASSERT_TRUE(h.menu_open());
  ASSERT_TRUE(h.click(0, {"vexo_copy_report"}, testing::ItemSearch{.across = 6.0f}));
  const std::string copied = ImGui::GetClipboardText();
  // rfind with position 0 can match only at the start, so this is a prefix test; the version that
  // follows is left free.
  EXPECT_EQ(copied.rfind("VexoViewer v", 0), 0u) << copied;
  EXPECT_NE(copied.find("film           : /videos/run.mp4\n"), std::string::npos) << copied;
  h.ui.frame(h.body);
  EXPECT_FALSE(h.menu_open());
}

// The entry is found by its French label and no ScopedLang is set here, so the test relies on
// French being the language in force.
TEST(TransportBar, AMountChosenInItsMenuTurnsThePicture) {
  PaneHost h;
  h.window.spherical = true;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.click_on_row(0, h.pane_item("video_mount")));
  // The click only opens the menu; another frame draws it, and its entries can be found after
  // that.
  h.ui.frame(h.body);
  ASSERT_TRUE(h.menu_open());
  ASSERT_TRUE(h.click(0, {"Quart de tour à droite — 90°"}));
  EXPECT_EQ(h.window.settings.mount_deg, 90.0f);
}

// One choice sets two fields that must agree: the quality kept in the settings and the decode_cap
// in pixels, here Smooth and 1024.
TEST(TransportBar, AQualityChosenInTheEnginePanelSetsTheCap) {
  PaneHost h;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.click_on_row(0, h.pane_item("###video_readout")));
  h.ui.frame(h.body);
  ASSERT_TRUE(h.click(0, {"Fluide — 1024 px"}));
  EXPECT_EQ(h.window.settings.quality, DecodeQuality::Smooth);
  EXPECT_EQ(h.window.decode_cap, 1024u);
  EXPECT_TRUE(h.menu_open());  // several choices can follow
}

TEST(TransportBar, TheSpeedListSetsTheRate) {
  PaneHost h;
  h.ui.frame(h.body);
  const std::string scope = "video_speed" + std::to_string(h.view_id);
  const std::string pane = "video_pane" + std::to_string(h.view_id);
  // An ImGui id hashes in the scopes above it, so the path must name the pane's scope and then the
  // speed list's own, in that order.
  const ImGuiID combo = testing::window_item_id(
      testing::active_window("pane_host"),
      {std::string_view(pane), std::string_view(scope), std::string_view("##video_speed")});
  ASSERT_TRUE(h.click_on_row(0, combo));
  h.ui.frame(h.body);
  // ImGui opens a combo's list in a window of its own, whose name starts with "##Combo_", so the
  // entry is searched there and not in the pane.
  ImGuiWindow* list = testing::active_window_with("##Combo_");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(h.click_at(h.find_in(list, {3, "×2"})));  // the fourth entry
  EXPECT_EQ(h.window.rate, 2.0);
}

}  // namespace
}  // namespace vexo
