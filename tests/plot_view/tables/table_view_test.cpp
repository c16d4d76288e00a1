// Numeric tables in headless frames: the empty hint, a click on a row that moves the cursor
// onto the grid and highlights the row, the scroll that follows the cursor only when its row
// changes, and the right-click menu's rate groups, copy and curve removal.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "VexoFramework/color.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "plot_model/tables/table_model.h"
#include "plot_view/time_window_fixture.h"
#include "testing/headless_item_lookup.h"
#include "testing/plot_window_cursor.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::TimeWindows;

// 10 s at 100 Hz: A on the session's base; B at 100.5 Hz and C at 102 Hz on their own.
Dataset tv_session() {
  const std::size_t n = 1001;
  Dataset ds = testing::session_of(n, 0.01, {{"A", testing::ramp(n)}});
  for (const auto& [name, hz] : {std::pair{"B", 100.5}, std::pair{"C", 102.0}}) {
    Channel ch;
    ch.name = name;
    ch.values = to_samples(testing::ramp(n, -1.0));
    ch.time = Samples(n);
    for (std::size_t i = 0; i < n; ++i) ch.time.edit()[i] = static_cast<double>(i) / hz;
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

PlotWindow& tv_add(TimeWindows& t, const std::vector<std::size_t>& channels, double hz) {
  PlotWindow w = new_plot_window(t.windows.size(), "table", {}, YLayoutSharedAuto{});
  w.kind = PlotKind::Table;
  w.settings.table.table_hz = hz;
  for (std::size_t c : channels) add_dropped_channel(w, t.data, c);
  w.placement = PlotWindowPlacement{{20.0f, 20.0f}, true, {760.0f, 420.0f}};
  t.windows.push_back(std::move(w));
  return t.windows.back();
}

std::function<void()> tv_body(TimeWindows& t) {
  return [&t] {
    for (PlotWindow& w : t.windows)
      testing::show_plot_window_at(w, FrameContext{}, t.data, t.cursor, {0, 0, 1280, 800});
  };
}

// The rows' scroll area: the plot window's child.
ImGuiWindow* tv_rows(const PlotWindow& w) {
  return testing::find_window_by_part("###plot_window" + std::to_string(w.id) + "/");
}

float tv_pitch() {
  return 18.0f + GImGui->Style.ItemSpacing.y;
}

double tv_follow_scroll(ImGuiWindow* rows, std::size_t row) {
  return std::max(0.0, static_cast<double>(row) * tv_pitch() - 0.4 * rows->Size.y);
}

void tv_scroll_to(TimeWindows& t, ImGuiWindow* rows, float y) {
  ImGui::SetScrollY(rows, y);
  t.frames(2);
}

// The first point of a window, going down its left part, that hovers the item.
std::optional<ImVec2> tv_point_in(TimeWindows& t, ImGuiWindow* window, ImGuiID id) {
  if (!window) return std::nullopt;
  std::vector<ImVec2> points;
  for (float y = window->Pos.y + 2.0f; y < window->Pos.y + window->Size.y; y += 3.0f)
    points.push_back({window->Pos.x + 24.0f, y});
  return testing::point_on_item(t.ui, tv_body(t), id, points);
}

ImGuiWindow* tv_top_popup() {
  return GImGui->OpenPopupStack.empty() ? nullptr : GImGui->OpenPopupStack.back().Window;
}

TEST(TableViewFrames, WithoutCurvesOnlyTheHint) {
  TimeWindows t(tv_session());
  PlotWindow& w = tv_add(t, {}, 100.0);
  t.frames(3);
  EXPECT_EQ(tv_rows(w), nullptr);
  EXPECT_FALSE(w.table_last_row);
  // A dropped channel makes the first column.
  add_dropped_channel(w, t.data, 0);
  t.frames(3);
  ASSERT_NE(tv_rows(w), nullptr);
  EXPECT_EQ(w.table_last_row, 0u);
}

TEST(TableViewFrames, ARowClickMovesTheCursorOntoTheGridAndHighlightsTheRow) {
  TimeWindows t(tv_session());
  PlotWindow& w = tv_add(t, {0, 1}, 100.0);
  w.table_follow_cursor = false;
  t.frames(3);
  ImGuiWindow* rows = tv_rows(w);
  ASSERT_NE(rows, nullptr);
  EXPECT_NEAR(rows->ContentSize.y, 1001 * tv_pitch(), tv_pitch());
  tv_scroll_to(t, rows, 100.0f * tv_pitch());
  ASSERT_FLOAT_EQ(rows->Scroll.y, 100.0f * tv_pitch());

  // The tenth visible row, a little below its top.
  const ImVec2 at{rows->InnerRect.Min.x + 40.0f, rows->InnerRect.Min.y + 9.0f * tv_pitch() + 5.0f};
  t.ui.click(at, tv_body(t));
  t.frames(2);
  EXPECT_NEAR(t.cursor, 1.09, 1e-12);
  EXPECT_EQ(w.table_last_row, 109u);
  // The row is painted over in the cursor colour at 22/255.
  const ImU32 hl = fw::to_im_u32(fw::scaled(fw::current_palette().cursor, 22.0f / 255.0f));
  const fw::testing::DrawnExtent e =
      fw::testing::drawn_extent(t.ui, hl, fw::testing::Drawn::Shapes);
  ASSERT_GT(e.count, 0u);
  const float row_top = rows->InnerRect.Min.y + 9.0f * tv_pitch();
  EXPECT_NEAR(e.bounds.Min.y, row_top - 1.0f, 1.5f);
  EXPECT_NEAR(e.bounds.Max.y, row_top + 18.0f + 1.0f, 1.5f);
  // Following was off: the click did not scroll.
  EXPECT_FLOAT_EQ(rows->Scroll.y, 100.0f * tv_pitch());

  // A click past the last row selects the last row.
  tv_scroll_to(t, rows, rows->ScrollMax.y);
  t.ui.click({at.x, rows->InnerRect.Max.y - 2.0f}, tv_body(t));
  t.frames(2);
  EXPECT_NEAR(t.cursor, 10.0, 1e-9);
}

TEST(TableViewFrames, FollowingScrollsOnlyWhenTheCursorRowChanges) {
  TimeWindows t(tv_session());
  PlotWindow& w = tv_add(t, {0}, 100.0);
  t.frames(3);
  ImGuiWindow* rows = tv_rows(w);
  ASSERT_NE(rows, nullptr);

  t.cursor = 5.0;
  t.frames(3);
  EXPECT_NEAR(rows->Scroll.y, tv_follow_scroll(rows, 500), 1.0);
  // The user scrolls away; a cursor move within the same row leaves the table there.
  tv_scroll_to(t, rows, 0.0f);
  t.cursor = 5.004;
  t.frames(3);
  EXPECT_EQ(rows->Scroll.y, 0.0f);
  t.cursor = 6.0;
  t.frames(3);
  EXPECT_NEAR(rows->Scroll.y, tv_follow_scroll(rows, 600), 1.0);
  // Near the start the first row stays at the top.
  t.cursor = 0.03;
  t.frames(3);
  EXPECT_EQ(rows->Scroll.y, 0.0f);

  // Not following: the row is still noted, so switching back on scrolls at the next change.
  w.table_follow_cursor = false;
  t.cursor = 8.0;
  t.frames(3);
  EXPECT_EQ(rows->Scroll.y, 0.0f);
  EXPECT_EQ(w.table_last_row, 800u);
  w.table_follow_cursor = true;
  t.frames(3);
  EXPECT_EQ(rows->Scroll.y, 0.0f);
  t.cursor = 8.5;
  t.frames(3);
  EXPECT_NEAR(rows->Scroll.y, tv_follow_scroll(rows, 850), 1.0);
}

TEST(TableViewFrames, MenuRateGroupsCopyAndRemoval) {
  ScopedLang lang(Lang::En);
  TimeWindows t(tv_session());
  PlotWindow& w = tv_add(t, {0, 1, 2}, 1.0);
  t.frames(3);
  ImGuiWindow* rows = tv_rows(w);
  ASSERT_NE(rows, nullptr);
  const ImVec2 in_rows{rows->InnerRect.Min.x + 60.0f, rows->InnerRect.Min.y + 30.0f};
  const auto open_menu = [&] {
    t.right_click(in_rows);
    return tv_top_popup();
  };

  // C at 102 Hz first, then A and B within 1 % of each other.
  ImGuiWindow* menu = open_menu();
  ASSERT_NE(menu, nullptr);
  const ImGuiID group = testing::window_item_id(menu, {1, "100 Hz  ·  A, B##tbl_rate"});
  const auto group_at = tv_point_in(t, menu, group);
  ASSERT_TRUE(group_at);
  t.ui.click(*group_at, tv_body(t));
  t.frame();
  EXPECT_NEAR(w.settings.table.table_hz, 100.0, 1e-6);
  ASSERT_TRUE(t.menu_open());  // a rate choice leaves the menu open

  // Copy hands the whole table to the clipboard and closes the menu.
  const auto copy_at = tv_point_in(t, menu, testing::window_item_id(menu, {"Copy (clipboard)"}));
  ASSERT_TRUE(copy_at);
  t.ui.click(*copy_at, tv_body(t));
  t.frame();
  EXPECT_FALSE(t.menu_open());
  const std::string copied = ImGui::GetClipboardText();
  EXPECT_TRUE(copied == table_clipboard_text(w.curves, t.data,
                                             table_grid(t.data.time, w.settings.table.table_hz)));
  EXPECT_EQ(copied.substr(0, 20), "t (s)\tA\tB\tC\n0.000\t0.");

  // A curve's submenu removes it; the others keep their order.
  menu = open_menu();
  ASSERT_NE(menu, nullptr);
  const auto curve_at = tv_point_in(t, menu, testing::window_item_id(menu, {1, "● B###tbl_curve"}));
  ASSERT_TRUE(curve_at);
  t.frames(3);
  ImGuiWindow* sub = tv_top_popup();
  ASSERT_NE(sub, menu);
  const auto remove_at = tv_point_in(t, sub, testing::window_item_id(sub, {"Remove"}));
  ASSERT_TRUE(remove_at);
  t.ui.click(*remove_at, tv_body(t));
  t.frames(2);
  ASSERT_EQ(w.curves.size(), 2u);
  EXPECT_EQ(w.curves[0].channel, 0u);
  EXPECT_EQ(w.curves[1].channel, 2u);
  EXPECT_FALSE(t.menu_open());
}

TEST(TableViewFrames, TheLastCurveCannotBeRemovedAndAnUnknownRateGivesTheField) {
  ScopedLang lang(Lang::En);
  Dataset ds = tv_session();
  ds.channels[0].time = Samples(1001, 2.0);  // no positive step: no rate
  TimeWindows t(std::move(ds));
  PlotWindow& w = tv_add(t, {0}, 1.0);
  t.frames(3);
  ImGuiWindow* rows = tv_rows(w);
  ASSERT_NE(rows, nullptr);
  t.right_click({rows->InnerRect.Min.x + 60.0f, rows->InnerRect.Min.y + 30.0f});
  ImGuiWindow* menu = tv_top_popup();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(tv_point_in(t, menu, testing::window_item_id(menu, {"tbl_hz"})));
  const auto curve_at = tv_point_in(t, menu, testing::window_item_id(menu, {0, "● A###tbl_curve"}));
  ASSERT_TRUE(curve_at);
  t.frames(3);
  ImGuiWindow* sub = tv_top_popup();
  ASSERT_NE(sub, menu);
  EXPECT_FALSE(tv_point_in(t, sub, testing::window_item_id(sub, {"Remove"})));
}

}  // namespace
}  // namespace vexo
