// The X/Y settings popup and its rows in headless frames: the popup is opened as the view
// opens it, its submenus by resting the pointer on their buttons, and its entries clicked.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "plot_view/common/curve_rows.h"
#include "plot_view/plot_testing.h"
#include "plot_view/xy/xy_settings_popup.h"
#include "testing/headless_frame.h"
#include "testing/headless_typing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::IdPart;

Dataset xy_settings_session() {
  Dataset ds = testing::session_of(
      5, 0.1, {{"speed", {0, 10, 20, 30, 40}}, {"rpm", {1, 2, 3, 4, 5}}, {"lat", {5, 4, 3, 2, 1}}});
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "km/h"};
  return ds;
}

CurveColor xy_settings_series(std::size_t k) {
  const fw::Color c = fw::current_palette().series[k];
  return {c.r, c.g, c.b, c.a};
}

// A host window that opens the popup when asked, as the view does on a right click.
struct XySettingsHost : testing::HeadlessFrame {
  Dataset ds = xy_settings_session();
  PlotWindow w = new_plot_window(7, "xy", {}, YLayoutLanes{});
  std::optional<PlotBounds> bounds;
  bool open_next = false;
  void view() override {
    xy_context_menu(w, std::exchange(open_next, false), ds, 0.0, 10.0, bounds);
  }

  XySettingsHost()
      : HeadlessFrame(
            testing::HostWindow{.name = "xy_host", .size = ImVec2{300, 200}, .flags = 0}) {
    w.kind = PlotKind::Xy;
  }

  void add_y(std::size_t channel, std::size_t colour) {
    w.curves.push_back(new_plot_curve(channel, xy_settings_series(colour), ds));
  }
  void add_x() { w.xy_x_curves.push_back(new_plot_curve(0, xy_settings_series(0), ds)); }
  // An X curve and one Y curve.
  void add_pair() {
    add_x();
    add_y(1, 1);
  }
  void open() {
    ui.mouse_move({20, 40});
    ui.frame(body);
    open_next = true;
    ui.frames(2, body);
  }
  bool is_open() const { return menu_open(); }
  // Opens the popup, then the menu of the Y curve `index`.
  bool open_y_curve(int index) {
    open();
    return enter(0, {"###xy_y_channels"}) && enter(1, {index, "###xy_y_curve"});
  }
  // Clicks a channel of the channel picker in the deepest open menu.
  bool pick_channel(std::size_t channel) {
    ImGuiWindow* list = testing::active_window_with("channel_picker_list");
    return click_at(find_in(list, {static_cast<int>(channel), ds.channels[channel].name}));
  }
};

TEST(XySettingsPopup, PickingTheXChannelAppendsItInTheFirstSeriesColour) {
  XySettingsHost h;
  h.add_y(1, 1);
  h.open();
  ASSERT_TRUE(h.is_open());
  EXPECT_FALSE(h.find(0, {"###xy_x_axis"}));
  ASSERT_TRUE(h.enter(0, {"###xy_x_pick"}));
  ASSERT_TRUE(h.pick_channel(0));
  EXPECT_FALSE(h.is_open());
  ASSERT_EQ(h.w.xy_x_curves.size(), 1u);
  const PlotCurve& x = h.w.xy_x_curves[0];
  EXPECT_EQ(x.channel, 0u);
  EXPECT_EQ(x.color, xy_settings_series(0));
  EXPECT_EQ(x.full_max, 40.0);  // its displayed values are computed at once
  EXPECT_EQ(h.w.curves.size(), 1u);

  // The next opening names the X axis, in the X curve's colour.
  h.open();
  EXPECT_FALSE(h.find(0, {"###xy_x_pick"}));
  const auto at = h.find(0, {"###xy_x_axis"});
  ASSERT_TRUE(at);
  h.ui.mouse_move({250, 190});  // off the popup, so that the button is drawn unhovered
  h.ui.frame(h.body);
  const ImRect row({h.level(0)->Rect().Min.x, at->y - 6}, {h.level(0)->Rect().Max.x, at->y + 6});
  const auto colours = fw::testing::glyph_colors(h.ui, row);
  EXPECT_NE(
      std::find(colours.begin(), colours.end(), fw::to_im_u32(fw::current_palette().series[0])),
      colours.end());
}

TEST(XySettingsPopup, AddedYCurvesTakeTheNextSeriesColourWrappingAtEight) {
  struct Case {
    std::size_t y_curves;
    std::size_t want_colour;
  };
  for (const Case c : {Case{2, 3}, Case{7, 0}}) {
    XySettingsHost h;
    h.add_x();
    for (std::size_t i = 0; i < c.y_curves; ++i) h.add_y(1, i + 1);
    h.open();
    ASSERT_TRUE(h.enter(0, {"###xy_y_channels"})) << c.y_curves;
    ASSERT_TRUE(h.enter(1, {"Ajouter un canal Y…"})) << c.y_curves;
    ASSERT_TRUE(h.pick_channel(2)) << c.y_curves;
    ASSERT_EQ(h.w.curves.size(), c.y_curves + 1);
    EXPECT_EQ(h.w.curves.back().channel, 2u);
    EXPECT_EQ(h.w.curves.back().color, xy_settings_series(c.want_colour)) << c.y_curves;
    EXPECT_EQ(h.w.curves.back().full_min, 1.0);
  }
}

TEST(XySettingsPopup, TheLastYCurveCannotBeRemoved) {
  XySettingsHost h;
  h.add_pair();
  ASSERT_TRUE(h.open_y_curve(0));
  EXPECT_TRUE(h.find(2, {"Cacher  (H)"}));
  EXPECT_FALSE(h.find(2, {"Supprimer"}));
}

// The view's choices are cleared whichever curve they pointed at: the indices shift.
TEST(XySettingsPopup, RemovingAYCurveClearsTheSelectedAndSingleCurve) {
  XySettingsHost h;
  h.add_pair();
  h.add_y(2, 2);
  h.w.selected_curve = 0;
  h.w.single_curve = 0;
  ASSERT_TRUE(h.open_y_curve(1));
  ASSERT_TRUE(h.click(2, {"Supprimer"}));
  EXPECT_FALSE(h.is_open());
  ASSERT_EQ(h.w.curves.size(), 1u);
  EXPECT_EQ(h.w.curves[0].channel, 1u);
  EXPECT_FALSE(h.w.selected_curve);
  EXPECT_FALSE(h.w.single_curve);
}

TEST(XySettingsPopup, HideFlipsTheCurveAndLeavesTheMenuOpen) {
  XySettingsHost h;
  h.add_pair();
  ASSERT_TRUE(h.open_y_curve(0));
  ASSERT_TRUE(h.click(2, {"Cacher  (H)"}));
  EXPECT_TRUE(h.w.curves[0].hidden);
  EXPECT_TRUE(h.level(2));
}

// A submenu opens beside the popup, not over its right edge.
TEST(XySettingsPopup, SubmenusOpenBesideThePopup) {
  XySettingsHost h;
  h.add_pair();
  h.open();
  ASSERT_TRUE(h.enter(0, {"Mode"}));
  const ImRect parent = h.level(0)->Rect();
  EXPECT_GE(h.level(1)->Pos.x, parent.Max.x - 0.5f);
  EXPECT_NEAR(h.level(1)->Pos.x, parent.Max.x, 2.0f);
}

TEST(XySettingsPopup, PointsSubmenuOnlyInGraphModeAndModeClicksClose) {
  XySettingsHost h;
  h.add_pair();
  h.w.settings.xy.xy_marker = XyMarker::Cross;
  h.open();
  EXPECT_TRUE(h.find(0, {"Points"}));
  ASSERT_TRUE(h.enter(0, {"Mode"}));
  ASSERT_TRUE(h.click(1, {"Lissé (densité)"}));
  EXPECT_FALSE(h.is_open());
  EXPECT_EQ(h.w.settings.xy.xy_mode, XyMode::Smooth);
  // The grid's axes are value units, the graph's band space: the view is fitted again.
  EXPECT_TRUE(std::exchange(h.w.reset_view_request, false));
  h.open();
  EXPECT_FALSE(h.find(0, {"Points"}));
  ASSERT_TRUE(h.enter(0, {"Mode"}));
  ASSERT_TRUE(h.click(1, {"Pourcent"}));
  EXPECT_EQ(h.w.settings.xy.xy_mode, XyMode::Percent);
  EXPECT_FALSE(h.w.reset_view_request);  // both grids share their axes
  h.open();
  ASSERT_TRUE(h.enter(0, {"Mode"}));
  ASSERT_TRUE(h.click(1, {"Graphe"}));
  h.open();
  EXPECT_TRUE(h.find(0, {"Points"}));
  EXPECT_EQ(h.w.settings.xy.xy_marker, XyMarker::Cross);
}

TEST(XySettingsPopup, MarkersAreChosenWithoutClosingOnlyWhileScatterIsOn) {
  XySettingsHost h;
  h.add_pair();
  h.open();
  ASSERT_TRUE(h.enter(0, {"Points"}));
  ASSERT_TRUE(h.click(1, {"♦ Diamant"}));
  EXPECT_EQ(h.w.settings.xy.xy_marker,
            XyMarker::Circle);  // drawn disabled while the scatter is off
  ASSERT_TRUE(h.click(1, {"Nuage de points"}));
  EXPECT_TRUE(h.w.settings.xy.xy_points);
  ASSERT_TRUE(h.click(1, {"♦ Diamant"}));
  EXPECT_EQ(h.w.settings.xy.xy_marker, XyMarker::Diamond);
  EXPECT_TRUE(h.level(1));
}

// Selected entries are drawn on the header colour; only an exact layout selects one.
TEST(XySettingsPopup, SharedLayoutsSelectNoLayoutButton) {
  struct Case {
    YLayout layout;
    bool one_selected;
  };
  for (const Case& c : {Case{YLayoutSharedAuto{}, false}, Case{YLayoutSharedFixed{0, 1}, false},
                        Case{YLayoutManual{}, true}}) {
    XySettingsHost h;
    h.add_pair();
    h.w.y_layout = c.layout;
    h.open();
    ASSERT_TRUE(h.enter(0, {"###xy_y_layout"}));
    const ImRect menu = h.level(1)->Rect();
    const std::size_t header = h.ui.count_vertices(ImGui::GetColorU32(ImGuiCol_Header), menu);
    EXPECT_EQ(header > 0, c.one_selected) << c.layout.index();
  }
  XySettingsHost h;
  h.add_pair();
  h.open();
  ASSERT_TRUE(h.enter(0, {"###xy_y_layout"}));
  ASSERT_TRUE(h.click(1, {"Superposé"}));
  EXPECT_TRUE(std::holds_alternative<YLayoutOverlay>(h.w.y_layout));
  EXPECT_FALSE(h.is_open());
}

TEST(XySettingsPopup, ZoomHistoryStepsAndItsDisabledEntries) {
  XySettingsHost h;
  h.add_pair();
  const PlotBounds before{1, 2, 0.1, 0.9};
  h.bounds = before;
  h.open();
  EXPECT_FALSE(h.w.pending_view);
  // Without current bounds (the grid modes) there is no Zoom submenu.
  h.bounds.reset();
  h.open();
  EXPECT_FALSE(h.find(0, {"Zoom"}));
  h.bounds = before;
  h.open();

  const auto zoom_click = [&](const char* entry) {
    h.open();
    EXPECT_TRUE(h.enter(0, {"Zoom"})) << entry;
    EXPECT_TRUE(h.click(1, {entry})) << entry;
  };
  zoom_click("Annuler le zoom  (Ctrl+Z)");
  zoom_click("Rétablir le zoom  (Ctrl+Y)");
  EXPECT_TRUE(h.is_open());  // disabled entries neither act nor close
  EXPECT_FALSE(h.w.pending_view);

  h.w.view_redo = {PlotBounds{5, 6, 0, 1}};
  zoom_click("Tout afficher  (Début)");
  const PlotBounds full{0, 10, -0.02, 1.02};
  EXPECT_EQ(h.w.pending_view, full);
  EXPECT_EQ(h.w.view_undo, std::vector<PlotBounds>{before});
  EXPECT_TRUE(h.w.view_redo.empty());
  h.bounds = *std::exchange(h.w.pending_view, std::nullopt);  // the view applies it

  zoom_click("Annuler le zoom  (Ctrl+Z)");
  EXPECT_EQ(h.w.pending_view, before);
  EXPECT_EQ(h.w.view_redo, std::vector<PlotBounds>{full});
  h.bounds = *std::exchange(h.w.pending_view, std::nullopt);

  zoom_click("Rétablir le zoom  (Ctrl+Y)");
  EXPECT_EQ(h.w.pending_view, full);
  EXPECT_EQ(h.w.view_undo, std::vector<PlotBounds>{before});
  EXPECT_TRUE(h.w.view_redo.empty());
  EXPECT_FALSE(h.is_open());
}

TEST(XySettingsPopup, CoefficientsEntryFlipsTheWindowFlag) {
  XySettingsHost h;
  h.add_pair();
  for (const bool want : {true, false}) {
    h.open();
    ASSERT_TRUE(h.click(0, {"Best Fit — coefficients…"}));
    EXPECT_EQ(h.w.fit_window_open, want);
    EXPECT_FALSE(h.is_open());
  }
}

// The linearization submenus of the X axis and of a Y curve hand their request to the window,
// replacing one still waiting there; "Remettre en brut" asks to drop the calibration.
TEST(XySettingsPopup, LinearizationRequestsReachTheWindow) {
  struct Case {
    bool on_x_axis;
    std::size_t channel;
  };
  for (const Case c : {Case{true, 0}, Case{false, 0}}) {
    XySettingsHost h;
    h.add_x();
    h.add_y(c.channel, 1);
    h.add_y(1, 2);
    h.w.pending_calibration = CalibrationRequest{2, ChannelCal{3.0, 0.0, "g"}};
    std::size_t depth = 1;
    if (c.on_x_axis) {
      h.open();
      ASSERT_TRUE(h.enter(0, {"###xy_x_axis"}));
    } else {
      ASSERT_TRUE(h.open_y_curve(0));
      depth = 2;
    }
    ASSERT_TRUE(h.enter(depth, {"channel_calibration", "Linéarisation ✔"})) << c.on_x_axis;
    ASSERT_TRUE(h.click(depth + 1, {"Remettre en brut"})) << c.on_x_axis;
    EXPECT_EQ(h.w.pending_calibration, (CalibrationRequest{c.channel, std::nullopt}))
        << c.on_x_axis;
    EXPECT_FALSE(h.is_open());
    EXPECT_EQ(h.w.curves.size(), 2u);
  }
}

// A row drawn alone in a window; `field` is a point on its drag value, `start` on its
// first control.
struct XyRowHost : testing::HeadlessFrame {
  XyRowHost()
      : HeadlessFrame(testing::HostWindow{.name = "xy_rows", .size = std::nullopt, .flags = 0},
                      std::nullopt) {}
  ImVec2 start{}, field{};
  std::function<void()> row;
  void view() override {
    start = ImGui::GetCursorScreenPos() + ImVec2{8, 8};
    row();
    field = ImGui::GetItemRectMin() + ImVec2{10, 6};
  }
  void settle() { ui.frames(2, body); }
  void tick() {
    ui.click(start, body);
    ui.frame(body);
  }
};

TEST(CurveBestFitRow, TickStoresTheDegreeAndDropsTheCachedFit) {
  ScopedLang lang(Lang::En);
  const Dataset ds = xy_settings_session();
  PlotCurve curve = new_plot_curve(1, {}, ds);
  curve.fit_coeffs = std::vector<double>{1, 2};
  XyRowHost h;
  h.row = [&] { curve_best_fit_row(curve); };
  h.settle();
  h.tick();
  EXPECT_EQ(curve.best_fit, 2u);
  EXPECT_FALSE(curve.fit_coeffs);

  // Typed, then dragged a quarter per pixel: four pixels make one degree, and the field
  // never leaves [1, 6].
  testing::type_into_field(h.ui, h.body, h.field, 2, "4");
  EXPECT_EQ(curve.best_fit, 4u);
  curve.fit_coeffs = std::vector<double>{1, 2};
  h.ui.mouse_move(h.field);
  h.ui.frame(h.body);
  h.ui.mouse_down(0);
  h.ui.frame(h.body);
  for (int px = 1; px <= 4; ++px) {
    h.ui.mouse_move({h.field.x + static_cast<float>(px), h.field.y});
    h.ui.frame(h.body);
  }
  h.ui.mouse_up(0);
  h.settle();
  EXPECT_EQ(curve.best_fit, 5u);
  EXPECT_FALSE(curve.fit_coeffs);
  testing::drag_field(h.ui, h.body, h.field, 200.0f);
  EXPECT_EQ(curve.best_fit, 6u);

  h.ui.frames(30, h.body);
  h.tick();
  EXPECT_FALSE(curve.best_fit);
}

TEST(CurveBestFitRow, DegreeEditedWhileUntickedIsNotKept) {
  const Dataset ds = xy_settings_session();
  PlotCurve curve = new_plot_curve(1, {}, ds);
  XyRowHost h;
  h.row = [&] { curve_best_fit_row(curve); };
  h.settle();
  testing::type_into_field(h.ui, h.body, h.field, 2, "4");
  EXPECT_FALSE(curve.best_fit);
  h.ui.frames(30, h.body);
  h.tick();
  EXPECT_EQ(curve.best_fit, 2u);
}

TEST(MarkerDiameterRow, TheDiameterIsTwiceTheRadiusWithinOneToForty) {
  struct Case {
    const char* typed;
    float radius;
  };
  for (const Case c : {Case{"1", 0.5f}, Case{"0", 0.5f}, Case{"7,5", 3.75f}, Case{"90", 20.0f}}) {
    ScopedLang lang(Lang::Fr);
    float radius = 2.0f;
    XyRowHost h;
    h.row = [&] { marker_diameter_row(radius); };
    h.settle();
    testing::type_into_field(h.ui, h.body, h.field, 2, c.typed);
    EXPECT_FLOAT_EQ(radius, c.radius) << c.typed;
  }
}

}  // namespace
}  // namespace vexo
