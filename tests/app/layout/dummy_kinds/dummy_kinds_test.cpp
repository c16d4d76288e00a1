// Two kinds the program does not know, each added by its own entry and one line of the table:
// framed by the host in the arrangements they may take, and carried through a layout's
// capture, its file text and an apply.

#include "app/layout/dummy_kinds/dummy_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "VexoFramework/keyboard.h"
#include "VexoFramework/testing/headless.h"
#include "app/frame_lookup_support.h"
#include "app/menus_test_support.h"
#include "app/palette/palette_entries.h"
#include "app/shell/app_update.h"
#include "app/shell_test_support.h"
#include "app/ui/ui_state.h"
#include "session/layout/layout_apply.h"
#include "session/layout/layout_capture.h"
#include "session/shell/command_state.h"
#include "settings/layout_config_json.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

constexpr const char* kNoteWindow = "Note 1###kind200_1";

class DummyKinds : public ::testing::Test {
 protected:
  ScopedLang lang_{Lang::Fr};
  testing::TempHome home_;
  HeadlessUi ui_;

  void SetUp() override { testing::forget_dummy_draws(); }

  // The program's table and the two kinds, one line each.
  static AppState start(WindowArrangement arrangement) {
    AppState s = testing::started_app();
    s.loaded.session = testing::north_east_session();
    s.view.arrangement = arrangement;
    EXPECT_TRUE(s.kinds.add(testing::dummy_note_kind()));
    EXPECT_TRUE(s.kinds.add(testing::dummy_panel_kind()));
    return s;
  }
  void run(AppState& s, int frames = 2) {
    ui_.frames(frames, [&] { app_update(s); });
  }
  const ImGuiWindow* window(const char* name) const {
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w && w->WasActive ? w : nullptr;
  }
};

TEST_F(DummyKinds, TheNoteSwitchesBetweenTileAndWindowAndClosesByItsButton) {
  AppState s = start(WindowArrangement::Tiles);
  s.view.windows.push_back(new_plot_window(1, "W1", {}, YLayoutSharedAuto{}));
  s.view.panes.push_back(KindPane{PaneRef{testing::kDummyNote, 1}, std::nullopt});
  run(s);
  EXPECT_EQ(s.view.tabs[0].pane_keys,
            (std::vector<PaneRef>{{kPanePlot, 1}, {testing::kDummyNote, 1}}));
  EXPECT_EQ(window(kNoteWindow), nullptr);
  EXPECT_GT(testing::dummy_draws(testing::kDummyNote, 1), 0);
  EXPECT_DOUBLE_EQ(s.loaded.cursor_time, testing::kDummyNoteCursor);

  s.view.arrangement = WindowArrangement::Floating;
  s.loaded.cursor_time = 0.0;
  testing::forget_dummy_draws();
  run(s);
  const ImGuiWindow* w = window(kNoteWindow);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Size.x, 300.0f);
  EXPECT_EQ(w->Size.y, 200.0f);
  EXPECT_GT(testing::dummy_draws(testing::kDummyNote, 1), 0);
  EXPECT_DOUBLE_EQ(s.loaded.cursor_time, testing::kDummyNoteCursor);
  // The window's place is the pane's, as fractions of the central area.
  ASSERT_TRUE(s.view.panes[0].rect);
  EXPECT_GT((*s.view.panes[0].rect)[2], 0.0f);

  // Without a session it floats no more than it tiles.
  std::optional<Dataset> session = std::move(s.loaded.session);
  s.loaded.session.reset();
  run(s);
  EXPECT_EQ(window(kNoteWindow), nullptr);
  s.loaded.session = std::move(session);
  run(s);
  ASSERT_NE(window(kNoteWindow), nullptr);

  ui_.click(testing::close_button_centre(ui_, kNoteWindow), [&] { app_update(s); });
  run(s);
  EXPECT_TRUE(s.view.panes.empty());
  EXPECT_EQ(window(kNoteWindow), nullptr);
}

TEST_F(DummyKinds, TheSidePanelStandsAtItsEdgeInEitherArrangementAndNeverTiles) {
  for (const WindowArrangement arrangement :
       {WindowArrangement::Tiles, WindowArrangement::Floating}) {
    SCOPED_TRACE(static_cast<int>(arrangement));
    AppState s = start(arrangement);
    s.view.windows.push_back(new_plot_window(1, "W1", {}, YLayoutSharedAuto{}));
    s.view.panes.push_back(KindPane{PaneRef{testing::kDummyPanel, 0}, std::nullopt});
    testing::forget_dummy_draws();
    run(s);
    const ImRect panel = ui_.window_rect("dummy_side0");
    ASSERT_GT(panel.GetWidth(), 0.0f);
    EXPECT_EQ(panel.GetWidth(), 180.0f);
    // Inside the channel list and above the tab bar, right of the central area.
    const ImRect central = ui_.window_rect("vexo_central");
    EXPECT_FLOAT_EQ(panel.Min.x, central.Max.x);
    EXPECT_FALSE(testing::text_rects(ui_, "side panel body").empty());
    EXPECT_GT(testing::dummy_draws(testing::kDummyPanel, 0), 0);
    if (arrangement == WindowArrangement::Tiles) {
      EXPECT_EQ(s.view.tabs[0].pane_keys, (std::vector<PaneRef>{{kPanePlot, 1}}));
    }
  }
}

TEST_F(DummyKinds, BothKindsRoundTripThroughALayout) {
  AppState s = start(WindowArrangement::Floating);
  s.view.windows.push_back(testing::window_of_channels(*s.loaded.session, {2}));
  s.view.panes.push_back(KindPane{PaneRef{testing::kDummyNote, 1}, std::nullopt});
  s.view.panes.push_back(KindPane{PaneRef{testing::kDummyPanel, 0}, std::nullopt});
  run(s);
  const LayoutConfig captured = capture_layout(s);
  ASSERT_EQ(captured.tabs.size(), 1u);
  ASSERT_EQ(captured.tabs[0].panes.size(), 2u);
  const PaneConfig& note = captured.tabs[0].panes[0];
  EXPECT_EQ(note.kind, testing::kDummyNote);
  ASSERT_TRUE(note.rect);  // the floating window's place
  EXPECT_EQ(captured.tabs[0].panes[1].kind, testing::kDummyPanel);

  const auto read = read_layout_document(write_layout_config_compact(captured));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, captured);

  HeadlessUi fresh_ui;
  AppState restored = start(WindowArrangement::Tiles);
  apply_layout(restored, *read);
  EXPECT_EQ(restored.view.arrangement, WindowArrangement::Floating);
  ASSERT_EQ(restored.view.panes.size(), 2u);
  fresh_ui.frames(2, [&] { app_update(restored); });
  // The note's window stands where it was saved, to the pixel the toolkit rounds it to.
  const LayoutConfig again = capture_layout(restored);
  ASSERT_EQ(again.tabs[0].panes.size(), 2u);
  ASSERT_TRUE(again.tabs[0].panes[0].rect);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_NEAR((*again.tabs[0].panes[0].rect)[i], (*note.rect)[i], 2.5e-3);
  EXPECT_GT(fresh_ui.window_rect("dummy_side0").GetWidth(), 0.0f);
}

// Each kind's own rows stand in the Windows menu after the program's and in the palette after
// its fixed entries, enabled alike, and open the kind's pane from either.
TEST_F(DummyKinds, EachKindOpensFromItsOwnWindowsMenuRowAndPaletteEntry) {
  AppState s = start(WindowArrangement::Floating);
  const auto has_pane = [&](PaneRef pane) {
    return std::any_of(s.view.panes.begin(), s.view.panes.end(),
                       [&](const KindPane& p) { return p.pane == pane; });
  };
  for (const char* row : {"Nouvelle note", "Notes latérales"}) {
    SCOPED_TRACE(row);
    testing::MenuHost host([&] { testing::run_windows_menu(s, true); });
    ui_.frames(2, host.frame());
    const std::vector<ImRect> drawn = testing::text_rects(ui_, row);
    ASSERT_EQ(drawn.size(), 1u);
    // Below the program's own last row.
    EXPECT_GT(drawn[0].Min.y, testing::text_rects(ui_, "Vue vidéo").at(0).Max.y);
    ui_.click(drawn[0].GetCenter(), host.frame());
    ui_.frame(host.frame());
    EXPECT_FALSE(host.open());
  }
  EXPECT_TRUE(has_pane({testing::kDummyNote, 1}));
  EXPECT_TRUE(has_pane({testing::kDummyPanel, 0}));

  // The palette lists them after its fixed entries; choosing one runs it.
  const CommandState state = command_state(s);
  const PaletteEntries entries = build_palette_entries(s.loaded, s.compare, s.kinds, state);
  const std::size_t fixed = palette_command_list().size();
  ASSERT_GE(entries.commands.size(), fixed + 2);
  EXPECT_EQ(entries.commands[fixed].label, "Ajouter une note");
  EXPECT_EQ(entries.commands[fixed + 1].label, "Notes latérales");
  ui_.press(fw::Key::K, fw::command_modifier());
  run(s, 1);
  ASSERT_TRUE(s.ui->command_palette.open);
  run(s, 2);  // the search field takes the focus
  ui_.type("ajouter une note");
  run(s, 1);
  ui_.press(fw::Key::Enter);
  run(s, 1);
  EXPECT_FALSE(s.ui->command_palette.open);
  EXPECT_TRUE(has_pane({testing::kDummyNote, 2}));
}

// Without a session the note's row is dimmed in the menu, where a click does nothing, and its
// palette entry is disabled by the same rule.
TEST_F(DummyKinds, AKindsOwnRuleDimsItsRowAndItsPaletteEntryAlike) {
  AppState s = start(WindowArrangement::Floating);
  s.loaded.session.reset();
  testing::MenuHost host([&] { testing::run_windows_menu(s, false); });
  ui_.frames(2, host.frame());
  const std::vector<ImRect> drawn = testing::text_rects(ui_, "Nouvelle note");
  ASSERT_EQ(drawn.size(), 1u);
  ui_.click(drawn[0].GetCenter(), host.frame());
  ui_.frame(host.frame());
  EXPECT_TRUE(host.open());
  EXPECT_TRUE(s.view.panes.empty());

  const PaletteEntries entries =
      build_palette_entries(s.loaded, s.compare, s.kinds, command_state(s));
  const std::size_t fixed = palette_command_list().size();
  ASSERT_GE(entries.commands.size(), fixed + 2);
  EXPECT_FALSE(entries.commands[fixed].enabled);
  EXPECT_TRUE(entries.commands[fixed + 1].enabled);
}

}  // namespace
}  // namespace vexo
