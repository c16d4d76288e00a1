// The channel list in headless frames: a double click opens a numbered time window with the
// channel, the rows follow the sort and the search, the star pins and a header collapses its
// group, a dragged channel lands on a drop target as its index, and a formula whose inputs
// are absent says which in its row and in its plot.
#include "app/channel_panel/channel_panel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "VexoFramework/icons.h"
#include "VexoFramework/testing/headless.h"
#include "app/frame_lookup_support.h"
#include "app/menus_test_support.h"
#include "app/shell_test_support.h"
#include "base/numbers.h"
#include "i18n/i18n.h"
#include "plot_view/common/plot_host.h"
#include "session/layout/layout_apply.h"
#include "session/layout/window_requests.h"
#include "session/shell/channel_change_targets.h"
#include "session/view/tabs.h"
#include "testing/plot_window_cursor.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

struct ChannelPanelHarness {
  ScopedLang lang{Lang::Fr};
  AppState state;
  explicit ChannelPanelHarness(const std::vector<std::string>& channels) {
    state.loaded.session = testing::small_session(50, channels);
    state.view.tabs.push_back(new_panel_tab("Panneau 1"));
  }
  std::function<void()> body() {
    return [this] {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({420, 760});
      ImGui::Begin("list", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
      apply_channel_changes(
          channel_change_targets(state),
          apply_channel_panel_actions(state.loaded, state.view, state.dialogs.virtual_channels,
                                      state.channel_list,
                                      channel_list_body(state.loaded, state.channel_list)));
      ImGui::End();
    };
  }
};

// Where row n's name sits: just right of its kind icon.
ImVec2 name_of_row(const HeadlessUi& ui, std::size_t n) {
  const std::vector<ImRect> icons = testing::icon_rects(ui, "chart-line");
  EXPECT_LT(n, icons.size());
  if (n >= icons.size()) return {-100, -100};
  return {icons[n].Max.x + 12, icons[n].GetCenter().y};
}

void double_click(HeadlessUi& ui, ImVec2 at, const std::function<void()>& body) {
  ui.frames(30, body);  // half a second: this click pair does not continue an earlier one
  ui.click(at, body);
  ui.click(at, body);
}

TEST(ChannelPanel, DoubleClickOpensNumberedTimeWindows) {
  HeadlessUi ui;
  ChannelPanelHarness p({"rpm", "throttle"});
  ui.frame(p.body());
  double_click(ui, name_of_row(ui, 1), p.body());
  ASSERT_EQ(p.state.view.windows.size(), 1u);
  const PlotWindow& w = p.state.view.windows[0];
  EXPECT_EQ(w.title, "throttle — #1");
  EXPECT_EQ(w.kind, PlotKind::Time);
  ASSERT_EQ(w.curves.size(), 1u);
  EXPECT_EQ(w.curves[0].channel, 1u);
  // Values 2·i for i < 50; the program chose the range, so it follows the window's curves.
  EXPECT_EQ(w.y_layout, (YLayout{YLayoutSharedFixed{0.0, 98.0, true}}));

  double_click(ui, name_of_row(ui, 1), p.body());
  ASSERT_EQ(p.state.view.windows.size(), 2u);
  EXPECT_EQ(p.state.view.windows[1].title, "throttle — #2");
  EXPECT_EQ(p.state.view.next_window_id, 3u);
}

// The titles of the floating plot windows as the toolkit shows them, in drawing order.
std::vector<std::string> shown_plot_titles(HeadlessUi& ui, AppState& state) {
  double cursor = 0.0;
  ui.frame([&] {
    for (PlotWindow& w : state.view.windows) {
      testing::show_plot_window_at(w, FrameContext{}, *state.loaded.session, cursor,
                                   {0, 0, 1280, 800});
    }
  });
  std::vector<std::string> titles;
  for (const ImGuiWindow* w : GImGui->Windows) {
    const std::string_view name = w->Name;
    const std::size_t id = name.find("###plot_window");
    if (w->Active && id != std::string_view::npos) titles.emplace_back(name.substr(0, id));
  }
  return titles;
}

// A window restored from the layout of an earlier run keeps that run's title; the channel
// opened again must not come up under the same one.
TEST(ChannelPanel, DoubleClickAfterARestoredLayoutTakesAFreshNumber) {
  testing::TempHome home;
  HeadlessUi ui;
  ChannelPanelHarness p({"rpm", "speed"});
  WindowConfig saved;
  saved.title = "speed — #1";
  saved.curves.push_back(CurveConfig{.channel = "speed"});
  LayoutConfig layout;
  layout.windows = {saved};
  apply_layout(p.state, layout);
  ui.frame(p.body());
  double_click(ui, name_of_row(ui, 1), p.body());
  ASSERT_EQ(p.state.view.windows.size(), 2u);
  EXPECT_EQ(shown_plot_titles(ui, p.state), (std::vector<std::string>{"speed — #1", "speed — #2"}));
}

// A formula kept from another file names channels this one lacks: the row says which, and
// the time window opened on it says so in its plot instead of showing an empty axis.
TEST(ChannelPanel, FormulaWithAbsentInputsSaysWhichInRowAndPlot) {
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    HeadlessUi ui;
    ChannelPanelHarness p({"speed", "gain", "double"});
    ScopedLang in(lang);
    std::vector<Channel>& channels = p.state.loaded.session->channels;
    channels[1].formula = "[a] * speed + b - t + sqrt([speed]) + a";
    channels[1].is_virtual = true;
    // What the recomputation leaves a formula whose inputs are absent.
    std::fill(channels[1].values.begin(), channels[1].values.end(), kNaN);
    channels[2].formula = "speed * 2";
    channels[2].is_virtual = true;
    const std::string note = lang == Lang::Fr ? "manquants : a, b" : "missing: a, b";
    ui.frame(p.body());
    EXPECT_EQ(testing::text_rects(ui, note).size(), 1u) << note;
    const std::vector<ImRect> icons = testing::icon_rects(ui, "square-function");
    ASSERT_EQ(icons.size(), 2u);
    double_click(ui, {icons[0].Max.x + 12, icons[0].GetCenter().y}, p.body());
    ASSERT_EQ(p.state.view.windows.size(), 1u);
    ASSERT_EQ(p.state.view.windows[0].curves.at(0).channel, 1u);
    shown_plot_titles(ui, p.state);
    EXPECT_EQ(testing::text_rects(ui, "gain — " + note).size(), 1u);
  }
}

TEST(ChannelPanel, DoubleClickOnTheRateOrIconsOpensNothing) {
  HeadlessUi ui;
  ChannelPanelHarness p({"rpm"});
  ui.frame(p.body());
  double_click(ui, testing::icon_centre(ui, "chart-line"), p.body());
  double_click(ui, testing::icon_rects(ui, "star", 12).at(0).GetCenter() + ImVec2{30, 0}, p.body());
  EXPECT_TRUE(p.state.view.windows.empty());
}

TEST(ChannelPanel, RowsFollowTheSortAndTheSearch) {
  HeadlessUi ui;
  ChannelPanelHarness p({"Zeta", "écart", "alpha", "Beta"});
  p.state.channel_list.channel_sort_az = true;
  ui.frame(p.body());
  ASSERT_EQ(testing::icon_rects(ui, "chart-line").size(), 4u);
  // Lower-cased UTF-8 bytes: é sorts after every ASCII letter.
  const char* expected[] = {"alpha", "Beta", "Zeta", "écart"};
  for (std::size_t n = 0; n < 4; ++n) {
    double_click(ui, name_of_row(ui, n), p.body());
    ASSERT_EQ(p.state.view.windows.size(), n + 1);
    EXPECT_EQ(p.state.view.windows[n].title,
              std::string(expected[n]) + " — #" + std::to_string(n + 1));
  }
  p.state.channel_list.channel_search = " É ";
  ui.frame(p.body());
  EXPECT_EQ(testing::icon_rects(ui, "chart-line").size(), 1u);
  p.state.channel_list.channel_search = "nothing like it";
  ui.frame(p.body());
  EXPECT_TRUE(testing::icon_rects(ui, "chart-line").empty());
}

// The search field keeps its id when the language changes: typing goes on into it.
TEST(ChannelPanel, SearchKeepsTheFocusAcrossALanguageSwitch) {
  HeadlessUi ui;
  ChannelPanelHarness p({"rpm", "throttle"});
  ui.frame(p.body());
  const ImVec2 search = testing::icon_centre(ui, "search", 13);
  ui.click({search.x + 40, search.y}, p.body());
  ui.type("th");
  ui.frame(p.body());
  ScopedLang english(Lang::En);
  ui.frame(p.body());
  ui.type("r");
  ui.frames(2, p.body());
  EXPECT_EQ(p.state.channel_list.channel_search, "thr");
}

TEST(ChannelPanel, StarPinsAndHeaderCollapses) {
  HeadlessUi ui;
  ChannelPanelHarness p({"gps_lat", "gps.lng", "rpm"});
  ui.frame(p.body());
  const std::vector<ImRect> stars = testing::icon_rects(ui, "star", 12);
  ASSERT_EQ(stars.size(), 3u);
  ui.click(stars[2].GetCenter(), p.body());
  EXPECT_TRUE(p.state.channel_list.pins.contains("rpm"));
  ui.frame(p.body());
  EXPECT_EQ(testing::icon_rects(ui, "star", 14).size(), 1u);  // the pinned group's header

  // Headers now: ★ (rpm), gps (two members). Collapse gps.
  ui.click(testing::icon_centre(ui, "chevron-down"), p.body());
  EXPECT_TRUE(p.state.channel_list.collapsed_channel_groups.contains("gps"));
  ui.frame(p.body());
  EXPECT_EQ(testing::icon_rects(ui, "chart-line").size(), 1u);
  EXPECT_EQ(testing::icon_rects(ui, "chevron-right").size(), 1u);

  // The pinned header cannot be collapsed; the star in the pinned group unpins.
  ui.click(testing::icon_centre(ui, "star", 14), p.body());
  EXPECT_EQ(p.state.channel_list.collapsed_channel_groups.size(), 1u);
  ui.click(testing::icon_rects(ui, "star", 12).at(0).GetCenter(), p.body());
  EXPECT_FALSE(p.state.channel_list.pins.contains("rpm"));
}

// Drags row `row` of the list to `to` and releases it there.
void drag_row(HeadlessUi& ui, std::size_t row, ImVec2 to, const std::function<void()>& body) {
  ui.frame(body);
  const ImVec2 from = name_of_row(ui, row);
  ui.mouse_move(from);
  ui.frame(body);
  ui.mouse_down(0);
  ui.frame(body);
  ui.mouse_move(from + ImVec2{30, 10});
  ui.frame(body);
  ui.mouse_move(to);
  ui.frames(2, body);
  EXPECT_GT(ui.window_rect(("##drag_ghost" + std::to_string(row)).c_str()).GetWidth(), 0.0f);
  ui.mouse_up(0);
  ui.frame(body);
}

TEST(ChannelPanel, DraggedChannelDropsItsIndex) {
  HeadlessUi ui;
  ChannelPanelHarness p({"rpm", "speed", "brake"});
  std::optional<std::size_t> dropped;
  const auto body = [&] {
    p.body()();
    ImGui::SetNextWindowPos({600, 100});
    ImGui::SetNextWindowSize({200, 200});
    ImGui::Begin("drop target", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
    ImGui::InvisibleButton("area", {180, 180});
    if (ImGui::BeginDragDropTarget()) {
      if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(kChannelDragPayload)) {
        dropped = channel_of_drag_payload(payload);
      }
      ImGui::EndDragDropTarget();
    }
    ImGui::End();
  };
  drag_row(ui, 2, {700, 200}, body);
  EXPECT_EQ(dropped, 2u);
  EXPECT_TRUE(p.state.view.windows.empty());
}

// The list and, at (600, 100), a 400 × 300 pane showing `plot`.
std::function<void()> with_plot_pane(ChannelPanelHarness& p, PlotWindow& plot, double& cursor) {
  return [&p, &plot, &cursor] {
    p.body()();
    ImGui::SetNextWindowPos({600, 100});
    ImGui::SetNextWindowSize({400, 300});
    ImGui::Begin("plot", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
    testing::plot_pane_ui_at(plot, FrameContext{}, *p.state.loaded.session, cursor);
    ImGui::End();
  };
}

TEST(ChannelPanel, DroppedOnAPlotWindowTheChannelBecomesACurve) {
  HeadlessUi ui;
  ChannelPanelHarness p({"rpm", "speed", "brake"});
  PlotWindow plot = new_plot_window(7, "target", {}, YLayoutSharedAuto{});
  double cursor = 0.0;
  const auto body = with_plot_pane(p, plot, cursor);
  drag_row(ui, 1, {800, 250}, body);
  ASSERT_EQ(plot.curves.size(), 1u);
  EXPECT_EQ(plot.curves[0].channel, 1u);
}

TEST(ChannelPanel, AChannelAGgWindowRefusesIsToldInTheStatusLine) {
  HeadlessUi ui;
  ChannelPanelHarness p({"acc_y", "damper_fl"});
  p.state.loaded.session->channels[1].cal = ChannelCal{1.0, 0.0, "mm"};
  PlotWindow gg = new_plot_window(7, "gg", {}, YLayoutOverlay{});
  gg.kind = PlotKind::Gg;
  p.state.view.windows.push_back(std::move(gg));
  double cursor = 0.0;
  const auto body = with_plot_pane(p, p.state.view.windows[0], cursor);
  drag_row(ui, 1, {800, 250}, body);
  EXPECT_TRUE(p.state.view.windows[0].curves.empty());
  apply_window_requests(p.state.loaded, p.state.compare, p.state.view, p.state.analysis.lap_config,
                        p.state.status);
  EXPECT_EQ(p.state.status.error_text,
            "« damper_fl » en mm n'est pas une accélération : canal non ajouté au diagramme G-G.");
  EXPECT_FALSE(p.state.view.windows[0].drop_refusal);
  // An acceleration is taken, and a taken drop leaves the status line alone.
  p.state.status.error_text.reset();
  drag_row(ui, 0, {800, 250}, body);
  apply_window_requests(p.state.loaded, p.state.compare, p.state.view, p.state.analysis.lap_config,
                        p.state.status);
  ASSERT_EQ(p.state.view.windows[0].curves.size(), 1u);
  EXPECT_FALSE(p.state.status.error_text);
}

TEST(ChannelPanel, SecondaryClickOpensTheContextMenuOnly) {
  HeadlessUi ui;
  ChannelPanelHarness p({"rpm", "speed"});
  ui.frame(p.body());
  const ImVec2 at = name_of_row(ui, 1);
  ui.mouse_move(at);
  ui.frame(p.body());
  ui.mouse_down(1);
  ui.frame(p.body());
  ui.mouse_up(1);
  ui.frames(2, p.body());
  EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 1);
  EXPECT_TRUE(p.state.view.windows.empty());
  EXPECT_TRUE(p.state.channel_list.pins.empty());
}

TEST(ChannelPanel, GlossaryTooltipOnlyForADescriptionWithText) {
  for (const auto& [description, shown] :
       {std::pair{"Engine speed", true}, std::pair{"  \t ", false}}) {
    SCOPED_TRACE(description);
    HeadlessUi ui;
    ChannelPanelHarness p({"rpm"});
    p.state.channel_list.glossary["rpm"] = description;
    ui.frame(p.body());
    ui.mouse_move(name_of_row(ui, 0));
    ui.frames(2, p.body());
    EXPECT_EQ(ui.window_rect("##Tooltip_00").GetWidth() > 0.0f, shown);
  }
}

TEST(ChannelPanel, WithoutSessionOrChannelsShowsOnlyTheHint) {
  HeadlessUi ui;
  ChannelPanelHarness p({});
  ui.frame(p.body());
  EXPECT_EQ(ui.count_vertices_with_texture(fw::icon_image("search", 13, {}).texture) > 0, true);
  p.state.loaded.session.reset();
  ui.frame(p.body());
  EXPECT_EQ(ui.count_vertices_with_texture(fw::icon_image("search", 13, {}).texture), 0u);
}

}  // namespace
}  // namespace vexo
