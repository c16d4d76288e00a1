// The MapTiler key window in headless frames, hosted by the program's frame: the key typed
// into a masked field, kept by the application state across closing and reopening, and a
// key of spaces taken as no key by the key's users.
#include "app/dialogs/maptiler_key_window.h"

#include <gtest/gtest.h>

#include <string>

#include "app/frame_lookup_support.h"
#include "app/layout/kind_windows.h"
#include "app/shell/app_update.h"
#include "app/shell_test_support.h"
#include "map_model/map_key.h"
#include "session/shell/kind_state.h"
#include "session/view/window_kinds.h"
#include "testing/headless_frame.h"
#include "testing/headless_typing.h"

namespace vexo {
namespace {

constexpr const char* kWindowName = "Clé MapTiler";

// The window's flag is set before the first frame, and view() shows the windows on the fixture's
// own AppState, so a test can set or read the key there without going through the field.
struct MapKeyHost : ::testing::Test, testing::HeadlessFrame {
  MapKeyHost() : HeadlessFrame(std::nullopt) { state.dialogs.maptiler_key_open = true; }
  void view() override { show_kind_windows(kind_state(state), FrameContext{}, ImRect{}); }
  bool drawn(std::string_view text) const { return !testing::text_rects(ui, text).empty(); }
  // The field lies below the console hint, across the window.
  ImVec2 key_field() const {
    // The hint's place comes from what was drawn, so frames must have run before this is called.
    // One row is added to its height: a row put between hint and field would send the click
    // elsewhere.
    const ImVec2 hint = testing::text_centre(ui, "cloud.maptiler.com");
    return {hint.x, hint.y + ImGui::GetFrameHeightWithSpacing()};
  }
  void type_key(std::string_view key) { testing::type_into_field(ui, body, key_field(), 1, key); }

  AppState state;
};

TEST_F(MapKeyHost, TheKeyIsEditedInPlaceAndNeverDrawn) {
  ui.frames(3, body);
  EXPECT_TRUE(drawn("relief Terrain-RGB"));
  EXPECT_TRUE(drawn("→ Account → API keys"));
  EXPECT_TRUE(drawn("coller la clé ici"));

  type_key("Zq8xKeyW");
  EXPECT_EQ(state.analysis.maptiler_key, "Zq8xKeyW");
  // Both halves are looked for, so a mask that left either end of the key readable would fail.
  EXPECT_FALSE(drawn("Zq8x"));
  EXPECT_FALSE(drawn("KeyW"));
  EXPECT_TRUE(drawn("********"));
  // Eight stars are found and nine are not, which pins the mask to one star for each character of
  // Zq8xKeyW.
  EXPECT_FALSE(drawn("*********"));
  EXPECT_FALSE(drawn("coller la clé ici"));
}

TEST_F(MapKeyHost, ClosingAndReopeningShowsTheSameMaskedKey) {
  // The key is put in the state without typing, so the six stars show that the field reads its
  // text from there.
  state.analysis.maptiler_key = "abcdef";
  ui.frames(3, body);
  EXPECT_TRUE(drawn("******"));
  ui.click(testing::close_button_centre(ui, kWindowName), body);
  ui.frame(body);
  EXPECT_FALSE(state.dialogs.maptiler_key_open);
  EXPECT_FALSE(drawn("******"));
  EXPECT_EQ(state.analysis.maptiler_key, "abcdef");

  state.dialogs.maptiler_key_open = true;
  ui.frames(2, body);
  EXPECT_TRUE(drawn("******"));
  EXPECT_FALSE(drawn("*******"));
  // The field already holds abcdef. The state ends as abcdefgh and not abcdefabcdefgh, so typing
  // here replaces the old text.
  type_key("abcdefgh");
  EXPECT_EQ(state.analysis.maptiler_key, "abcdefgh");
}

TEST_F(MapKeyHost, SpacesAreNoKeyAndSurroundingSpacesAreNotSent) {
  ui.frames(3, body);
  type_key("   ");
  // The state keeps the three spaces as typed; usable_map_key does the trimming when the key is
  // used.
  EXPECT_EQ(state.analysis.maptiler_key, "   ");
  EXPECT_EQ(usable_map_key(state.analysis.maptiler_key), "");

  const struct {
    // Tabs are trimmed like spaces, but only at the ends: the space inside "k 2" stays.
    const char* typed;
    const char* used;
  } cases[] = {{"", ""}, {" \t ", ""}, {"k1 ", "k1"}, {"  k 2\t", "k 2"}, {"k3", "k3"}};
  for (const auto& c : cases) EXPECT_EQ(usable_map_key(c.typed), c.used) << '"' << c.typed << '"';
}

TEST(MapKeyWindowInFrame, TheProgramDrawsItWhileItsFlagIsSetAndKnowsItsKind) {
  // Here the whole program's update draws the frame, and the first check shows the text is absent
  // until the flag is set.
  AppState s = testing::started_app();
  fw::testing::HeadlessUi ui;
  const auto body = [&] { app_update(s); };
  ui.frames(2, body);
  EXPECT_TRUE(testing::text_rects(ui, "relief Terrain-RGB").empty());
  s.dialogs.maptiler_key_open = true;
  ui.frames(2, body);
  EXPECT_FALSE(testing::text_rects(ui, "relief Terrain-RGB").empty());
  EXPECT_NE(s.kinds.find(kPaneMapKey), nullptr);
}

}  // namespace
}  // namespace vexo
