// One-shot requests: one pending when a frame starts must be taken by some step of it. The
// rule on counts, then whole frames that take or leave each kind of request.
#include "session/shell/one_shot_requests.h"

#include <gtest/gtest.h>

#include <functional>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "data/v3d_writer.h"
#include "i18n/i18n.h"
#include "session/view/tabs.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;
using OneShotNames = std::vector<std::string_view>;

// Exercises the two halves of the rule without running a frame: pending_requests snapshots the
// counts, then unconsumed_requests compares that snapshot with the state and names each request
// that was pending and has not gone down.
TEST(OneShotRequests, PendingAtTheStartMustGoDownByTheEnd) {
  AppState s;
  EXPECT_EQ(unconsumed_requests(pending_requests(s), s), OneShotNames{});

  s.view.rename_focus = true;  // set during the frame, for the next one
  // An empty snapshot owes nothing, so a request raised after the frame began is not reported; a
  // snapshot taken now makes the same flag count.
  EXPECT_EQ(unconsumed_requests(PendingRequests{}, s), OneShotNames{});
  EXPECT_EQ(unconsumed_requests(pending_requests(s), s), OneShotNames{"rename_focus"});

  // The grid is arranged over several frames, one step per frame.
  s.view.rename_focus = false;
  // A counter only has to drop, not reach zero: 3 at the start and 2 at the end passes, while a
  // new snapshot at 2 against an unchanged 2 is reported.
  s.view.central.arrange_grid_request = 3;
  const PendingRequests three = pending_requests(s);
  s.view.central.arrange_grid_request = 2;
  EXPECT_EQ(unconsumed_requests(three, s), OneShotNames{});
  EXPECT_EQ(unconsumed_requests(pending_requests(s), s), OneShotNames{"arrange_grid_request"});

  s.view.central.arrange_grid_request = 0;
  s.view.windows.resize(2);
  s.view.windows[0].zoom_all_request = XRange{0.0, 1.0};
  s.view.windows[1].zoom_all_request = XRange{0.0, 2.0};
  // Zoom requests are counted across windows: two at the start and one at the end is a drop, even
  // though window 0 still holds its own.
  const PendingRequests two_windows = pending_requests(s);
  s.view.windows[1].zoom_all_request.reset();
  EXPECT_EQ(unconsumed_requests(two_windows, s), OneShotNames{});
  s.dialogs.user_guide_requested = true;
  // Both the zoom left on window 0 and the guide flag are unchanged since this snapshot. The
  // comparison is ordered, so the guide must be named first.
  EXPECT_EQ(unconsumed_requests(pending_requests(s), s),
            (OneShotNames{"user_guide_requested", "zoom_all_request"}));
}

class OneShotFrames : public ::testing::Test {
 protected:
  ScopedLang lang{Lang::Fr};
  void SetUp() override {
    path = home.path() / "sample.v3d";
    ASSERT_TRUE(write_v3d_file(path, testing::small_session(200, {"rpm"}), LapConfig{}, {}));
  }
  // A state that has run two frames on the sample session.
  void fresh() {
    // Each case gets a newly opened state, so a request or tab left by one case cannot reach the
    // next.
    s = new_app_state(path.string(), std::make_unique<fw::testing::ScriptedFileDialogs>());
    testing::finish_opening(s);
    // Closed here so that only the case which opens the About window runs with it open.
    s.dialogs.about.open = false;
    ASSERT_TRUE(s.loaded.session);
    ui.frames(2, [&] { app_update(s); });
  }

  testing::TempHome home;
  std::filesystem::path path;
  HeadlessUi ui;
  AppState s;
};

// Each row sets its requests on a fresh state, runs one frame and compares what is still pending
// with `left`, which is empty in every row: a request is used or dropped, never kept.
TEST_F(OneShotFrames, EachRequestIsTakenWhereItsStepRuns) {
  const struct {
    const char* what;
    std::function<void(AppState&, HeadlessUi&)> set;
    OneShotNames left;
  } cases[] = {
      {"grid in floating windows",
       [](AppState& s, HeadlessUi&) {
         s.view.arrangement = WindowArrangement::Floating;
         // At 2, one frame need only bring the counter down to 1 to pass.
         s.view.central.arrange_grid_request = 2;
       },
       {}},
      {"grid in tiles, already a grid: dropped",
       [](AppState& s, HeadlessUi&) {
         s.view.arrangement = WindowArrangement::Tiles;
         s.view.central.arrange_grid_request = 2;
       },
       {}},
      {"user guide while the About window is open",
       [](AppState& s, HeadlessUi&) {
         s.dialogs.about.open = true;
         s.dialogs.user_guide_requested = true;
       },
       {}},
      {"rename focus for the tab being renamed",
       [](AppState& s, HeadlessUi&) {
         s.view.renaming_tab = 0;
         s.view.rename_focus = true;
       },
       {}},
      {"rename focus when a tab switch cancels the rename",
       [](AppState& s, HeadlessUi& ui) {
         // Alt+2 needs a second tab to switch to. The key is pressed before the frame, so the
         // switch and the pending focus meet in the same frame.
         s.view.tabs.push_back(new_panel_tab("Panneau 2"));
         s.view.renaming_tab = 0;
         s.view.rename_focus = true;
         ui.press(fw::Key::Digit2, fw::kAlt);
       },
       {}},
      {"rename focus with no tab being renamed: dropped",
       [](AppState& s, HeadlessUi&) { s.view.rename_focus = true; },
       {}},
      {"window outputs",
       [](AppState& s, HeadlessUi&) {
         // One window carries all four outputs at once, so a single frame has to deal with them
         // together.
         PlotWindow w = new_plot_window(99, "W", {}, YLayoutSharedAuto{});
         w.pending_lap_cut = 1.0;
         w.drag_shift = 0.5;
         w.zoom_all_request = XRange{1.0, 2.0};
         w.drop_refusal = "refused";
         s.view.windows.push_back(std::move(w));
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    c.set(s, ui);
    // The snapshot must come after `set` and before the frame: taken earlier it would miss the
    // requests, taken later it would miss their being consumed, and the check would prove nothing.
    const PendingRequests at_start = pending_requests(s);
    ui.frame([&] { app_update(s); });
    EXPECT_EQ(unconsumed_requests(at_start, s), c.left);
  }
}

}  // namespace
}  // namespace vexo
