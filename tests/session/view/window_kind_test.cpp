// A kind of pane added from outside the program's table, the way each of the program's own
// kinds is added: it reaches the tab's tiling, asks the central area to close it, and
// travels through a layout capture, its file text and an apply.

#include <gtest/gtest.h>

#include <algorithm>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/tiling/tile_tree.h"
#include "app/shell/app_update.h"
#include "app/shell_test_support.h"
#include "session/layout/central_panes.h"
#include "session/layout/layout_apply.h"
#include "session/layout/layout_capture.h"
#include "session/shell/kind_state.h"
#include "session/view/window_kinds.h"
#include "settings/layout_config_json.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// ---- The dummy kind: its entry, as a kind's own file fills it. ----

constexpr std::uint8_t kDummy = 42;
constexpr std::uint64_t kClosingPane = 99;  // the pane whose body asks to close it

std::string dummy_title(const KindReads&, std::uint64_t id) {
  return "Dummy " + std::to_string(id);
}

void dummy_draw(KindState&, const FrameContext&, std::uint64_t id, PaneActions& actions) {
  if (id == kClosingPane) actions.close.push_back(PaneRef{kDummy, id});
}

void dummy_close(KindState& state, std::uint64_t id) {
  std::erase_if(state.view.panes, [&](const KindPane& p) { return p.pane == PaneRef{kDummy, id}; });
}

WindowKind dummy_window_kind() {
  WindowKind k;
  k.id = kDummy;
  k.presets = preset_bit(LayoutPreset::Graphs);
  k.title = dummy_title;
  k.draw = dummy_draw;
  k.close = dummy_close;
  return k;
}

// ---- The tests. ----

using fw::testing::HeadlessUi;

class WindowKindRegistry : public ::testing::Test {
 protected:
  ScopedLang lang_{Lang::Fr};
  testing::TempHome home_;
  HeadlessUi ui_;

  AppState start(bool with_dummy) {
    AppState s = testing::started_app();
    s.loaded.session = testing::north_east_session();
    if (with_dummy) {
      EXPECT_TRUE(s.kinds.add(dummy_window_kind()));
    }
    return s;
  }
  void run(AppState& s, int frames = 2) {
    ui_.frames(frames, [&] { app_update(s); });
  }
};

TEST_F(WindowKindRegistry, AnIdIsTakenOnce) {
  WindowKinds kinds = program_window_kinds();
  for (std::uint8_t taken : {kPanePlot, kPaneMap, kPaneView360}) {
    WindowKind again;
    again.id = taken;
    EXPECT_FALSE(kinds.add(again)) << int(taken);
  }
  EXPECT_TRUE(kinds.add(dummy_window_kind()));
  EXPECT_FALSE(kinds.add(dummy_window_kind()));
  ASSERT_TRUE(kinds.find(kDummy));
  EXPECT_EQ(kinds.find(kDummy)->title, dummy_title);
}

TEST_F(WindowKindRegistry, APaneOfANewKindIsTiledAndFollowsItsPresets) {
  AppState s = start(true);
  s.view.windows.push_back(new_plot_window(1, "W1", {}, YLayoutSharedAuto{}));
  s.view.panes.push_back(KindPane{PaneRef{kDummy, 7}, std::nullopt});
  run(s);
  const PanelTab& tab = s.view.tabs[0];
  EXPECT_EQ(tab.pane_keys, (std::vector<PaneRef>{{kPanePlot, 1}, {kDummy, 7}}));
  ASSERT_TRUE(tab.tile_tree);
  EXPECT_TRUE(fw::find_pane(*tab.tile_tree, fw::PaneKey{kDummy, 7}));

  const std::vector<PaneRef> panes = tab_panes(kind_reads(s));
  EXPECT_EQ(preset_panes(s.kinds, panes, LayoutPreset::Graphs).size(), 2u);
  // A preset the kind is not in drops it.
  s.view.layout_preset = LayoutPreset::VideoGraphs;
  run(s);
  EXPECT_EQ(s.view.tabs[0].pane_keys, (std::vector<PaneRef>{{kPanePlot, 1}}));
}

TEST_F(WindowKindRegistry, APaneBodyClosesItsPaneThroughItsKind) {
  AppState s = start(true);
  s.view.panes.push_back(KindPane{PaneRef{kDummy, 7}, std::nullopt});
  s.view.panes.push_back(KindPane{PaneRef{kDummy, kClosingPane}, std::nullopt});
  run(s);
  ASSERT_EQ(s.view.panes.size(), 1u);
  EXPECT_EQ(s.view.panes[0].pane.id, 7u);
}

TEST_F(WindowKindRegistry, APaneOfANewKindRoundTripsThroughALayout) {
  AppState s = start(true);
  s.view.windows.push_back(testing::window_of_channels(*s.loaded.session, {2}));
  s.view.panes.push_back(KindPane{PaneRef{kDummy, 7}, std::nullopt});
  run(s);
  const LayoutConfig captured = capture_layout(s);
  ASSERT_EQ(captured.tabs.size(), 1u);
  ASSERT_EQ(captured.tabs[0].panes.size(), 1u);
  const PaneConfig& pane = captured.tabs[0].panes[0];
  EXPECT_EQ(pane.kind, kDummy);
  EXPECT_EQ(pane.id, 7u);
  // Its tile's share of the area, beside the plot window's.
  ASSERT_TRUE(pane.rect && captured.tabs[0].windows[0].rect);
  EXPECT_NE(*pane.rect, *captured.tabs[0].windows[0].rect);

  const auto read = read_layout_document(write_layout_config_pretty(captured));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, captured);

  AppState restored = start(true);
  apply_layout(restored, *read);
  ASSERT_EQ(restored.view.panes.size(), 1u);
  EXPECT_EQ(restored.view.panes[0].pane, (PaneRef{kDummy, 7}));
  run(restored);
  // The tab fresh from the layout puts the pane back where it was saved.
  const LayoutConfig again = capture_layout(restored);
  ASSERT_EQ(again.tabs[0].panes.size(), 1u);
  ASSERT_TRUE(again.tabs[0].panes[0].rect);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_NEAR((*again.tabs[0].panes[0].rect)[i], (*pane.rect)[i], 1e-3);

  // A program without the kind has nothing to draw the pane with.
  AppState without = start(false);
  apply_layout(without, *read);
  EXPECT_TRUE(without.view.panes.empty());
  EXPECT_EQ(without.view.windows.size(), 1u);
}

}  // namespace
}  // namespace vexo
