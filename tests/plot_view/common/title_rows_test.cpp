// The plot windows' title rows in headless frames: which controls each kind gets and in what
// order from the right end, what a click on each sets, the tiled row without a window, and
// the tiled cross's hover text, which is French in both languages.

#include "plot_view/common/title_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "testing/headless_item_lookup.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

const ImVec2 kTitleRowsOrigin{0, 0};
constexpr float kTitleRowsWidth = 500;

// The rows are drawn at the top of a fixed window.
std::function<void()> title_rows_body(const std::function<void()>& row) {
  return [row] {
    ImGui::SetNextWindowPos(kTitleRowsOrigin);
    ImGui::SetNextWindowSize({kTitleRowsWidth, 120});
    ImGui::Begin("title_rows_test", nullptr, ImGuiWindowFlags_NoTitleBar);
    row();
    ImGui::End();
  };
}

ImGuiID title_rows_item(std::vector<testing::IdPart> path) {
  return testing::window_item_id(testing::find_window_by_part("title_rows_test"), path);
}

// Where each item of the row is first hovered when the pointer sweeps it from left to right.
std::map<ImGuiID, float> title_rows_sweep(HeadlessUi& ui, const std::function<void()>& body,
                                          float y) {
  std::map<ImGuiID, float> first_x;
  for (float x = 2; x < kTitleRowsWidth; x += 3) {
    ui.mouse_move({x, y});
    ui.frame(body);
    if (GImGui->HoveredId != 0) first_x.emplace(GImGui->HoveredId, x);
  }
  return first_x;
}

float title_rows_center_y() {
  return ImGui::GetStyle().WindowPadding.y + ImGui::GetFrameHeight() / 2;
}

PlotWindow title_rows_window(PlotKind kind, std::uint64_t id = 7) {
  PlotWindow w = new_plot_window(id, "Vitesse · tour 3", {}, YLayoutOverlay{});
  w.kind = kind;
  return w;
}

TEST(PlotWindowTitleRow, ControlsFromTheRightAutoZoomOnlyForXyAndEachClickSetsItsFlag) {
  for (const PlotKind kind : {PlotKind::Xy, PlotKind::Time, PlotKind::Histogram}) {
    SCOPED_TRACE(static_cast<int>(kind));
    HeadlessUi ui;
    PlotWindow w = title_rows_window(kind);
    const auto body = title_rows_body([&] { plot_window_title_row(w); });
    ui.frame(body);
    const ImGuiID close = title_rows_item({"plot_window_title_row", "close"});
    const ImGuiID maximize = title_rows_item({"plot_window_title_row", "maximize"});
    const ImGuiID zoom = title_rows_item({"plot_window_title_row", "Auto-zoom"});
    const auto at = title_rows_sweep(ui, body, title_rows_center_y());
    ASSERT_TRUE(at.count(close));
    ASSERT_TRUE(at.count(maximize));
    EXPECT_GT(at.at(close), kTitleRowsWidth - 50);
    EXPECT_LT(at.at(maximize), at.at(close));
    EXPECT_EQ(at.count(zoom), kind == PlotKind::Xy ? 1u : 0u);
    if (at.count(zoom)) EXPECT_LT(at.at(zoom), at.at(maximize));
    // The title at the left end, left of every control (a button's label may share its
    // colour, so only the room left of the controls is read).
    ui.mouse_move({kTitleRowsWidth - 2, 110});
    ui.frame(body);
    const float controls = at.count(zoom) ? at.at(zoom) : at.at(maximize);
    const auto title =
        fw::testing::drawn_extent(ui, fw::to_im_u32(fw::current_palette().title_text),
                                  fw::testing::Drawn::Glyphs, ImRect({0, 0}, {controls - 3, 40}));
    ASSERT_GT(title.count, 0u);
    EXPECT_LT(title.bounds.Min.x, 20);

    EXPECT_FALSE(w.maximize_request);
    ui.click({at.at(maximize) + 2, title_rows_center_y()}, body);
    EXPECT_TRUE(w.maximize_request);
    EXPECT_TRUE(w.open);
    if (at.count(zoom)) {
      EXPECT_FALSE(w.reset_view_request);
      ui.click({at.at(zoom) + 2, title_rows_center_y()}, body);
      EXPECT_TRUE(w.reset_view_request);
    }
    ui.click({at.at(close) + 2, title_rows_center_y()}, body);
    EXPECT_FALSE(w.open);
  }
}

TEST(TilePlotTitleRow, TitleOfTheMatchingWindowOnlyAndTheCrossAtTheRightEndSetsTheFlag) {
  const std::vector<PlotWindow> windows = {title_rows_window(PlotKind::Time, 3),
                                           title_rows_window(PlotKind::Xy, 7)};
  for (const std::uint64_t pane : {std::uint64_t{7}, std::uint64_t{99}}) {
    SCOPED_TRACE(pane);
    HeadlessUi ui;
    bool close = false;
    const auto body = title_rows_body([&] { tile_plot_title_row(windows, pane, close); });
    ui.frame(body);
    const auto title = fw::testing::drawn_extent(
        ui, fw::to_im_u32(fw::current_palette().title_text), fw::testing::Drawn::Glyphs);
    EXPECT_EQ(title.count > 0, pane == 7);
    const ImGuiID cross = title_rows_item({"tile_plot_title_row", "tile_close"});
    const auto at = title_rows_sweep(ui, body, title_rows_center_y());
    ASSERT_EQ(at.size(), 1u);  // the cross is the row's only control
    ASSERT_TRUE(at.count(cross));
    EXPECT_GT(at.at(cross), kTitleRowsWidth - 50);
    EXPECT_FALSE(close);
    ui.click({at.at(cross) + 2, title_rows_center_y()}, body);
    EXPECT_TRUE(close);
    // The row only ever sets the flag: its owner clears it.
    ui.mouse_move({2, 110});
    ui.frames(2, body);
    EXPECT_TRUE(close);
  }
}

// The tooltip's width for each language, the pointer resting on the item first swept.
float title_rows_tooltip_width(HeadlessUi& ui, const std::function<void()>& body, ImGuiID item,
                               Lang lang) {
  ScopedLang scoped(lang);
  const auto at = title_rows_sweep(ui, body, title_rows_center_y());
  if (!at.count(item)) return -1;
  ui.mouse_move({at.at(item) + 2, title_rows_center_y()});
  ui.frames(2, body);
  return ui.window_rect("##Tooltip_00").GetWidth();
}

TEST(TilePlotTitleRow, CrossSaysFermerInEnglishTooWhereTheFloatingCrossSaysClose) {
  HeadlessUi ui;
  const std::vector<PlotWindow> windows = {title_rows_window(PlotKind::Time, 3)};
  PlotWindow floating = title_rows_window(PlotKind::Time, 4);
  bool close = false;
  const auto tiled = title_rows_body([&] { tile_plot_title_row(windows, 3, close); });
  const auto own = title_rows_body([&] { plot_window_title_row(floating); });
  ui.frame(tiled);
  const ImGuiID tiled_cross = title_rows_item({"tile_plot_title_row", "tile_close"});
  const ImGuiID own_cross = title_rows_item({"plot_window_title_row", "close"});
  const float tiled_fr = title_rows_tooltip_width(ui, tiled, tiled_cross, Lang::Fr);
  const float tiled_en = title_rows_tooltip_width(ui, tiled, tiled_cross, Lang::En);
  ASSERT_GT(tiled_fr, 0);
  EXPECT_FLOAT_EQ(tiled_en, tiled_fr);
  const float own_fr = title_rows_tooltip_width(ui, own, own_cross, Lang::Fr);
  const float own_en = title_rows_tooltip_width(ui, own, own_cross, Lang::En);
  EXPECT_FLOAT_EQ(own_fr, tiled_fr);  // "Fermer" both
  EXPECT_LT(own_en, own_fr);          // "Close" is the shorter word
}

}  // namespace
}  // namespace vexo
