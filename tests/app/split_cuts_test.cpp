// Cuts marked in split mode: Enter merges them into the manual lap cuts (through the
// joined-laps mapping, without near-duplicates) and ends split mode.
#include "app/split_cuts.h"

#include <gtest/gtest.h>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/app_update.h"
#include "app/new_app_state.h"
#include "data/v3d_writer.h"
#include "shell_test_support.h"
#include "testing/scoped_lang.h"
#include "windows/i18n.h"

namespace vexo {
namespace {

using fw::Key;
using fw::testing::HeadlessUi;

// Both lists come out as one sorted list, even when nothing is added: {2, 1} gives {1, 2}.
TEST(SplitCuts, MergeMapsJoinedTimesSortsAndDropsNearDuplicates) {
  // Joined time 5 becomes 10 + 5 = 15, and 15 becomes 30 + (15 - 10) = 35. Times outside clamp to
  // the ends: 25 to 40, -1 to 10.
  const std::vector<JoinSegment> joined = {{10.0, 20.0, 0.0}, {30.0, 40.0, 10.0}};
  const struct {
    const char* what;
    // In the near-duplicate row both added cuts lie within 1e-6 s of 12.0 and vanish; 12.000002 is
    // 2e-6 s away and stays.
    std::vector<double> manual;
    std::vector<double> added;
    std::vector<JoinSegment> joined;
    std::vector<double> expected;
  } cases[] = {
      {"sorted in", {3.0}, {5.0, 1.0}, {}, {1.0, 3.0, 5.0}},
      {"within 1e-6 s of a kept cut", {12.0}, {12.0000004, 12.0000008}, {}, {12.0}},
      {"a microsecond apart stays", {12.0}, {12.000002}, {}, {12.0, 12.000002}},
      // 5 and 15 lie in the two segments; 25 is past the last, -1 before the first.
      {"through the joined laps", {}, {5.0, 15.0, 25.0, -1.0}, joined, {10.0, 15.0, 35.0, 40.0}},
      {"nothing added", {2.0, 1.0}, {}, {}, {1.0, 2.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The doubles compare exactly, so a kept cut must keep its value and not be averaged with a
    // dropped neighbour.
    EXPECT_EQ(merge_split_cuts(c.manual, c.added, c.joined), c.expected);
  }
}

class SplitEnter : public ::testing::Test {
 protected:
  ScopedLang lang{Lang::Fr};
  void SetUp() override {
    const auto path = home.path() / "sample.v3d";
    // The samples run from 0 to 19.9 s, so the cuts the tests mark at 2, 3 and 4 s fall inside the
    // session.
    ASSERT_TRUE(write_v3d_file(path, testing::small_session(200, {"rpm"}), LapConfig{}, {}));
    s = new_app_state(path.string(), std::make_unique<fw::testing::ScriptedFileDialogs>());
    s.dialogs.about.open = false;
    ASSERT_TRUE(s.loaded.session);
    run();
    s.loaded.split_mode.active = true;
  }
  void run() {
    ui.frame([&] { app_update(s); });
  }
  // The key goes in before the frame runs, so its effect can be checked as soon as this returns.
  void press(Key key) {
    ui.press(key);
    run();
  }

  // Declared before the state, so HOME is already private when the state is built and stays so
  // until it is destroyed.
  testing::TempHome home;
  HeadlessUi ui;
  AppState s;
};

TEST_F(SplitEnter, EnterAppliesThePendingCutsAndEndsSplitMode) {
  // L marks at the cursor, so the cursor is set before each press. Marking 4 before 2 shows that
  // Enter sorts the cuts.
  s.loaded.cursor_time = 4.0;
  press(Key::L);
  s.loaded.cursor_time = 2.0;
  press(Key::L);
  press(Key::Enter);
  EXPECT_EQ(s.analysis.lap_config.manual, (std::vector<double>{2.0, 4.0}));
  EXPECT_FALSE(s.loaded.split_mode.active);
  EXPECT_FALSE(s.loaded.split_mode.confirm_requested);
  EXPECT_TRUE(s.loaded.split_mode.pending_cuts.empty());
  // Two cuts inside the session split it into three laps.
  EXPECT_EQ(s.loaded.session_laps.size(), 3u);
  // Split mode is over: L marks nothing more.
  s.loaded.cursor_time = 6.0;
  press(Key::L);
  EXPECT_TRUE(s.loaded.split_mode.pending_cuts.empty());
  EXPECT_EQ(s.analysis.lap_config.manual.size(), 2u);
}

TEST_F(SplitEnter, EnterWithoutACutKeepsSplitModeAndLStillMarks) {
  press(Key::Enter);
  EXPECT_TRUE(s.loaded.split_mode.active);
  EXPECT_TRUE(s.analysis.lap_config.manual.empty());
  s.loaded.cursor_time = 3.0;
  press(Key::L);
  // The cut is only pending here; it would take another Enter to reach the manual cuts.
  EXPECT_EQ(s.loaded.split_mode.pending_cuts, std::vector<double>{3.0});
}

}  // namespace
}  // namespace vexo
