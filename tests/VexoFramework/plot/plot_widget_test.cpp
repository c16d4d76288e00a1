// The plot widget in headless frames: stored views, requests, automatic bounds, link
// groups, broken lines, pointer gestures in plot coordinates, wheel zoom, pan, axes, ticks,
// and what it paints at its edges.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "VexoFramework/palette.h"
#include "VexoFramework/plot/plot.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/widgets/command_palette.h"

namespace vexo::fw::plot {
namespace {

using testing::Drawn;
using testing::drawn_extent;
using testing::HeadlessUi;

constexpr double kWidgetNaN = std::numeric_limits<double>::quiet_NaN();
const ImRect kRect{100, 100, 700, 500};
const Color kRed = opaque(230, 20, 20);
// A glyph's quad may start a little before the text's own box.
constexpr float kGlyphBearing = 1.0f;

// A borderless window over the display with the body inside.
std::function<void()> in_window(std::function<void()> body) {
  return [body = std::move(body)] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({800, 600});
    ImGui::Begin(
        "w", nullptr,
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground);
    body();
    ImGui::End();
  };
}

// A plot with no axis strips, so its data area is exactly kRect.
PlotSetup bare() {
  PlotSetup s;
  s.rect = kRect;
  s.show_x_axis = false;
  s.show_y_axis = false;
  return s;
}

// Triangles of a colour that bridge the gap between two screen x (a vertex on each side).
std::size_t bridging_triangles(const HeadlessUi& ui, ImU32 col, float left, float right) {
  std::size_t n = 0;
  for (const auto& d : ui.draws()) {
    for (std::size_t i = 0; i + 2 < d.vertices.size(); i += 3) {
      bool l = false, r = false, c = false;
      for (std::size_t k = i; k < i + 3; ++k) {
        c = c || d.vertices[k].col == col;
        l = l || d.vertices[k].pos.x < left;
        r = r || d.vertices[k].pos.x > right;
      }
      if (c && l && r) ++n;
    }
  }
  return n;
}

// The horizontal extent of the vertices of a colour.
std::pair<float, float> x_extent(const HeadlessUi& ui, ImU32 col) {
  float lo = 1e9f, hi = -1e9f;
  for (const auto& d : ui.draws()) {
    for (const auto& v : d.vertices) {
      if (v.col != col) continue;
      lo = std::min(lo, v.pos.x);
      hi = std::max(hi, v.pos.x);
    }
  }
  return {lo, hi};
}

TEST(PlotWidget, BoundsPersistAndRequestsHoldForItemsAddedBefore) {
  HeadlessUi ui;
  const std::vector<Point> pts{{2.5, 0.5}, {5.0, 0.5}};
  ui.frame(in_window([&] {
    Plot p("p", bare());
    p.line("l", pts, {kRed, 2.0f});
    p.set_bounds({{0, 10}, {0, 1}});  // after the item: it must still be drawn with them
    const PlotResponse r = p.end();
    EXPECT_EQ(r.bounds, (Bounds{{0, 10}, {0, 1}}));
  }));
  // x 2.5 .. 5 of 0 .. 10 over 600 pixels from 100: 250 .. 400 (give or take the width).
  const auto [lo, hi] = x_extent(ui, to_im_u32(kRed));
  EXPECT_NEAR(lo, 250.0f, 2.0f);
  EXPECT_NEAR(hi, 400.0f, 2.0f);

  ui.frame(in_window([&] {
    Plot p("p", bare());
    EXPECT_EQ(p.bounds(), (Bounds{{0, 10}, {0, 1}}));  // no items fit it away: set by hand
    p.line("l", std::vector<Point>{{50, 50}, {60, 70}}, {kRed});
    EXPECT_EQ(p.end().bounds, (Bounds{{0, 10}, {0, 1}}));
  }));
  // Another id has its own view.
  ui.frame(in_window([&] {
    Plot q("q", bare());
    EXPECT_EQ(q.bounds(), (Bounds{}));
  }));
}

TEST(PlotWidget, UnusableRequestsAreIgnored) {
  HeadlessUi ui;
  ui.frame(in_window([&] {
    Plot p("p", bare());
    p.set_bounds({{0, 10}, {-1, 1}});
    p.set_x_bounds({kWidgetNaN, 3});
    p.set_y_bounds({-std::numeric_limits<double>::infinity(), 0});
    p.set_x_bounds({-1e308, 1e308});  // the span overflows
    EXPECT_EQ(p.bounds(), (Bounds{{0, 10}, {-1, 1}}));
    p.set_x_bounds({5, 2});  // reversed: swapped
    EXPECT_EQ(p.bounds().x, (Range{2, 5}));
    // Items with NaN and infinite coordinates draw without trouble.
    const double inf = std::numeric_limits<double>::infinity();
    p.line("l", std::vector<Point>{{inf, 0}, {1, kWidgetNaN}, {3, 1e300}, {4, -1e300}}, {kRed});
    p.markers("m", std::vector<Point>{{inf, inf}, {kWidgetNaN, 1}}, {.color = kRed});
    p.rect_filled({-inf, -inf}, {inf, 0.5}, kRed);
    p.text({kWidgetNaN, 0}, "x", {.color = kRed});
    p.hline("", inf, {kRed});
    p.vline("", kWidgetNaN, {kRed});
    p.end();
  }));
}

TEST(PlotWidget, OddRectanglesDoNotBreakThePlot) {
  HeadlessUi ui;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Point> dense;
  for (int i = 0; i < 3000; ++i) dense.push_back({i * 1e-3, std::sin(i * 0.1)});
  struct Case {
    ImRect rect;
    bool visible;
  };
  const Case cases[] = {
      {{nan, 0, 100, 100}, false},
      {{300, 300, 100, 100}, false},  // inverted
      {{100, 100, 100, 400}, false},  // no width
      {{-1e30f, -1e30f, 1e30f, 1e30f}, true},
      {{100, 100, 102, 101}, true},  // smaller than the axis strips
  };
  for (const Case& c : cases) {
    ui.frame(in_window([&] {
      PlotSetup s;
      s.rect = c.rect;
      s.x_title = "x";
      s.y_title = "y";
      Plot p("p", s);
      EXPECT_EQ(p.visible(), c.visible);
      p.line("l", dense, {kRed, 2.0f, 4.0f});
      p.markers("m", dense, {MarkerShape::Square, 2.0f, false, kRed});
      p.text({0.5, 0}, "t", {.color = kRed});
      p.rect_filled({0, -1}, {1, 1}, kRed);
      const PlotResponse r = p.end();
      EXPECT_TRUE(r.bounds.x.usable());
      EXPECT_GE(r.plot_rect.GetWidth(), 0.0f);
    }));
  }
}

TEST(PlotWidget, AutomaticBoundsFitTheItemsAndAlwaysIncludeTheRegion) {
  HeadlessUi ui;
  PlotSetup s = bare();
  s.include_y = Range{-0.02, 1.02};
  const std::vector<Point> pts{{0, 0.2}, {100, 0.8}};
  Bounds b;
  const auto body = in_window([&] {
    Plot p("p", s);
    p.line("l", pts, {kRed});
    b = p.end().bounds;
  });
  ui.frame(body);
  EXPECT_DOUBLE_EQ(b.x.min, -5.0);  // the items' span with a 5 % margin
  EXPECT_DOUBLE_EQ(b.x.max, 105.0);
  EXPECT_EQ(b.y, (Range{-0.02, 1.02}));  // the items' margin stays inside the region

  // Items beyond the region widen it; the region is never cut.
  s.include_x = Range{0, 1000};
  ui.frame(body);
  EXPECT_EQ(b.x, (Range{-5, 1000}));

  // Once the caller sets an axis it stays put until automatic bounds are asked for again.
  ui.frame(in_window([&] {
    Plot p("p", s);
    p.set_y_bounds({5, 6});
    p.line("l", pts, {kRed});
    p.end();
  }));
  ui.frame(body);
  EXPECT_EQ(b.y, (Range{5, 6}));
  ui.frame(in_window([&] {
    Plot p("p", s);
    p.set_auto_bounds({false, true});
    p.line("l", pts, {kRed});
    b = p.end().bounds;
  }));
  EXPECT_EQ(b.y, (Range{-0.02, 1.02}));

  // `fit` refits every frame even over a set axis.
  s.fit = {false, true};
  s.include_y.reset();
  ui.frame(in_window([&] {
    Plot p("p", s);
    p.set_y_bounds({5, 6});
    p.line("l", pts, {kRed});
    b = p.end().bounds;
  }));
  EXPECT_NEAR(b.y.min, 0.17, 1e-12);
  EXPECT_NEAR(b.y.max, 0.83, 1e-12);
}

TEST(PlotWidget, LinkedPlotsShareTheirXRangeOnly) {
  HeadlessUi ui;
  const auto plot = [](const char* id, const char* group, float top,
                       std::function<void(Plot&)> f = {}) {
    PlotSetup s = bare();
    s.rect = {100, top, 700, top + 100};
    s.link_x = group;
    Plot p(id, s);
    if (f) f(p);
    return p.end().bounds;
  };
  Bounds a, b, c;
  ui.frame(in_window([&] {
    a = plot("a", "time", 0, [](Plot& p) { p.set_bounds({{2, 4}, {0, 1}}); });
    b = plot("b", "time", 150);
    c = plot("c", "other", 300, [](Plot& p) { p.set_x_bounds({-1, 1}); });
  }));
  EXPECT_EQ(a.x, (Range{2, 4}));
  EXPECT_EQ(b.x, (Range{2, 4}));  // drawn after a: the same frame
  EXPECT_EQ(c.x, (Range{-1, 1}));
  // b zooms: a, drawn before it, follows at the next frame; y and the other group do not.
  ui.frame(in_window([&] {
    a = plot("a", "time", 0);
    b = plot("b", "time", 150, [](Plot& p) { p.set_bounds({{10, 20}, {7, 8}}); });
    c = plot("c", "other", 300);
  }));
  EXPECT_EQ(a.x, (Range{2, 4}));
  ui.frame(in_window([&] {
    a = plot("a", "time", 0);
    b = plot("b", "time", 150);
    c = plot("c", "other", 300);
  }));
  EXPECT_EQ(a.x, (Range{10, 20}));
  EXPECT_EQ(a.y, (Range{0, 1}));
  EXPECT_EQ(c.x, (Range{-1, 1}));
  // A new plot joining the group starts on its range and is not fresh; one alone is.
  ui.frame(in_window([&] {
    EXPECT_EQ(plot("d", "time", 450, [](Plot& p) { EXPECT_FALSE(p.fresh()); }).x, (Range{10, 20}));
    plot("e", "", 450, [](Plot& p) { EXPECT_TRUE(p.fresh()); });
    plot("e", "", 450, [](Plot& p) { EXPECT_FALSE(p.fresh()); });
  }));
}

TEST(PlotWidget, CursorGroupSharesThePointerX) {
  HeadlessUi ui;
  std::optional<double> seen_by_b;
  const auto body = in_window([&] {
    for (const char* id : {"a", "b"}) {
      PlotSetup s = bare();
      s.rect = id[0] == 'a' ? ImRect{100, 0, 700, 100} : ImRect{100, 200, 700, 300};
      s.link_cursor = "cursor";
      Plot p(id, s);
      p.set_bounds({{0, 6}, {0, 1}});
      if (id[0] == 'b') seen_by_b = p.linked_cursor_x();
      p.end();
    }
  });
  ui.mouse_move({400, 50});  // the middle of a: x = 3
  ui.frames(2, body);
  ASSERT_TRUE(seen_by_b);
  EXPECT_NEAR(*seen_by_b, 3.0, 1e-9);
  ui.mouse_move({400, 250});  // over b itself: no line from elsewhere
  ui.frames(2, body);
  EXPECT_FALSE(seen_by_b);
}

TEST(PlotWidget, NanBreaksTheLine) {
  HeadlessUi ui;
  const auto drawn = [&](std::vector<Point> pts) {
    ui.frame(in_window([&] {
      Plot p("p", bare());
      p.set_bounds({{0, 10}, {0, 1}});
      p.line("l", pts, {kRed, 1.5f});
      p.end();
    }));
    // The gap between x 4 and 6 lies at pixels 340 .. 460.
    return std::pair{bridging_triangles(ui, to_im_u32(kRed), 350, 450),
                     ui.count_vertices(to_im_u32(kRed))};
  };
  const auto [joined_gap, joined_all] = drawn({{1, 0.2}, {4, 0.5}, {6, 0.5}, {9, 0.2}});
  const auto [broken_gap, broken_all] =
      drawn({{1, 0.2}, {4, 0.5}, {5, kWidgetNaN}, {6, 0.5}, {9, 0.2}});
  EXPECT_GT(joined_gap, 0u);
  EXPECT_EQ(broken_gap, 0u);
  EXPECT_LT(broken_all, joined_all);  // two segments instead of three
  // A NaN x breaks it as well.
  EXPECT_EQ(drawn({{1, 0.2}, {4, 0.5}, {kWidgetNaN, 0.5}, {6, 0.5}, {9, 0.2}}).first, 0u);
}

TEST(PlotWidget, SharpZigzagsStayWithinTheirPeaks) {
  HeadlessUi ui;
  // One sample per pixel column swinging between 0.25 and 0.75 of the height (screen y 400
  // and 200): folding and joins must neither cut the peaks nor overshoot them.
  std::vector<Point> pts;
  for (int i = 0; i < 600; ++i) pts.push_back({i + 0.5, i % 2 ? 0.75 : 0.25});
  ui.frame(in_window([&] {
    Plot p("p", bare());
    p.set_bounds({{0, 600}, {0, 1}});
    p.line("l", pts, {kRed, 1.2f});
    p.end();
  }));
  float top = 1e9f, bottom = -1e9f;
  for (const auto& d : ui.draws()) {
    for (const auto& v : d.vertices) {
      if ((v.col & 0x00FFFFFF) != (to_im_u32(kRed) & 0x00FFFFFF)) continue;
      top = std::min(top, v.pos.y);
      bottom = std::max(bottom, v.pos.y);
    }
  }
  // Every peak is still reached, none passed by more than the line's edge.
  EXPECT_NEAR(top, 200.0f, 1.5f);
  EXPECT_NEAR(bottom, 400.0f, 1.5f);
}

TEST(PlotWidget, AScribbleOfAMillionPointsDrawsInPieces) {
  // Random points joined in one run: nothing folds, and a single polyline call would ask
  // ImGui for 40 MB of stack.
  HeadlessUi ui;
  std::vector<Point> pts(1'000'000);
  unsigned seed = 7;
  for (Point& p : pts) {
    seed = seed * 1664525u + 1013904223u;
    p = {(seed >> 8) % 10000 / 10000.0, (seed >> 4) % 9973 / 9973.0};
  }
  ui.frame(in_window([&] {
    Plot p("p", bare());
    p.set_bounds({{0, 1}, {0, 1}});
    p.line("l", pts, {kRed, 1.0f});
    p.end();
  }));
  EXPECT_GT(ui.count_vertices(to_im_u32(kRed)), 0u);
}

TEST(PlotWidget, ClicksAndDragsReportPlotCoordinatesPerButton) {
  HeadlessUi ui;
  PlotResponse r;
  const auto body = in_window([&] {
    PlotSetup s = bare();
    s.pan = {false, false};
    Plot p("p", s);
    p.set_bounds({{0, 600}, {0, 400}});  // one unit per pixel, y upwards
    r = p.end();
  });
  for (int b : {0, 1, 2}) {
    const Button button = static_cast<Button>(b);
    ui.mouse_move({250, 200});
    ui.frame(body);
    ui.mouse_down(b);
    ui.frame(body);
    EXPECT_FALSE(r.clicked(button));
    ui.mouse_up(b);
    ui.frame(body);
    EXPECT_TRUE(r.clicked(button)) << b;
    ASSERT_TRUE(r.pointer);
    EXPECT_NEAR(r.pointer->x, 150.0, 1e-9);
    EXPECT_NEAR(r.pointer->y, 300.0, 1e-9);
  }

  // A right-button drag: start, moves, stop, with the press point kept.
  ui.mouse_move({200, 300});
  ui.frame(body);
  ui.mouse_down(1);
  ui.frame(body);
  ui.mouse_move({260, 320});
  ui.frame(body);
  EXPECT_TRUE(r.drag_started(Button::Right));
  EXPECT_TRUE(r.dragged(Button::Right));
  EXPECT_FALSE(r.dragged(Button::Left));
  ASSERT_TRUE(r.press_pos);
  EXPECT_EQ(r.transform.to_plot(*r.press_pos), (Point{100, 200}));
  ui.mouse_move({800, 590});  // outside the plot: the drag goes on
  ui.frame(body);
  EXPECT_TRUE(r.dragged(Button::Right));
  EXPECT_FALSE(r.drag_started(Button::Right));
  EXPECT_FALSE(r.pointer);  // not hovered
  ui.mouse_up(1);
  ui.frame(body);
  EXPECT_TRUE(r.drag_stopped(Button::Right));
  EXPECT_FALSE(r.clicked(Button::Right));  // a drag is not a click
}

TEST(PlotWidget, AnItemDrawnOverThePlotKeepsItsClicks) {
  HeadlessUi ui;
  PlotResponse r;
  bool pressed = false;
  const auto body = in_window([&] {
    Plot p("p", bare());
    r = p.end();
    // A readout line over the plot's top-left corner, added after it.
    ImGui::SetCursorScreenPos({110, 110});
    pressed = ImGui::InvisibleButton("readout", {100, 16}) || pressed;
  });
  ui.click({150, 118}, body);
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(r.clicked(Button::Left));
  // Elsewhere the plot gets the click.
  pressed = false;
  ui.click({400, 300}, body);
  EXPECT_TRUE(r.clicked(Button::Left));
  EXPECT_FALSE(pressed);
}

TEST(PlotWidget, MarkersInEveryShapeAndDenseSeriesPaintEachPixelOnce) {
  HeadlessUi ui;
  const Color col = opaque(10, 200, 30);
  for (MarkerShape shape : {MarkerShape::Circle, MarkerShape::Diamond, MarkerShape::Square,
                            MarkerShape::Cross, MarkerShape::Plus, MarkerShape::Asterisk}) {
    for (bool filled : {true, false}) {
      ui.frame(in_window([&] {
        Plot p("p", bare());
        p.set_bounds({{0, 10}, {0, 10}});
        p.markers("m", std::vector<Point>{{5, 5}}, {shape, 4.0f, filled, col});
        p.end();
      }));
      EXPECT_GT(ui.count_vertices(to_im_u32(col), {390, 290, 410, 310}), 0u)
          << static_cast<int>(shape) << filled;
    }
  }
  // One marker, then ten thousand at the same place (not neighbours: the series goes
  // away and comes back) draw the same vertices.
  const auto vertices = [&](const std::vector<Point>& pts) {
    ui.frame(in_window([&] {
      Plot p("p", bare());
      p.set_bounds({{0, 10}, {0, 10}});
      p.markers("m", pts, {MarkerShape::Circle, 3.0f, true, col});
      p.end();
    }));
    return ui.count_vertices(to_im_u32(col));
  };
  std::vector<Point> dense;
  for (int i = 0; i < 10000; ++i) dense.push_back(i % 2 ? Point{5, 5} : Point{2, 2});
  const std::size_t two = vertices({{5, 5}, {2, 2}});
  EXPECT_EQ(vertices(dense), two);
}

TEST(PlotWidget, WheelZoomsAroundThePointerUnlessSwitchedOff) {
  HeadlessUi ui;
  Bounds b;
  PlotResponse r;
  const auto body = [&](PlotSetup s) {
    return in_window([&, s] {
      Plot p("p", s);
      r = p.end();
      b = r.bounds;
    });
  };
  PlotSetup s = bare();
  ui.frame(in_window([&] {
    Plot p("p", s);
    p.set_bounds({{0, 10}, {0, 4}});
    p.end();
  }));
  ui.mouse_move({250, 200});  // x 2.5, y 3
  ui.frame(body(s));
  ui.wheel(1.0f);
  ui.frame(body(s));
  EXPECT_FLOAT_EQ(r.scroll.y, kPointsPerWheelNotch);
  const double f = std::exp(-kWheelZoomRate * kPointsPerWheelNotch);
  EXPECT_NEAR(b.x.min, 2.5 - 2.5 * f, 1e-9);
  EXPECT_NEAR(b.x.max, 2.5 + 7.5 * f, 1e-9);
  EXPECT_NEAR(b.y.min, 3.0 - 3.0 * f, 1e-9);
  EXPECT_NEAR(b.y.max, 3.0 + 1.0 * f, 1e-9);

  // Off for y only, then off altogether: the wheel is still reported for the caller.
  const Bounds before = b;
  s.wheel_zoom = {true, false};
  ui.wheel(-1.0f);
  ui.frame(body(s));
  EXPECT_EQ(b.y, before.y);
  EXPECT_GT(b.x.span(), before.x.span());
  const Bounds kept = b;
  s.wheel_zoom = {false, false};
  ui.wheel(2.0f);
  ui.frame(body(s));
  EXPECT_EQ(b, kept);
  EXPECT_FLOAT_EQ(r.scroll.y, 2.0f * kPointsPerWheelNotch);
  // Away from the plot nothing is reported.
  ui.mouse_move({750, 580});
  ui.wheel(1.0f);
  ui.frame(body(s));
  EXPECT_EQ(r.scroll.y, 0.0f);
}

// The command palette keeps its search field active over a plot that fills the display: the
// wheel turned beside the palette is the plot's, the wheel turned over it is not.
TEST(PlotWidget, AnActiveFieldOfAnotherWindowLeavesTheWheelOutsideItToThePlot) {
  HeadlessUi ui;
  CommandPaletteState palette;
  palette.open = true;
  const std::vector<PaletteCommand> commands = {new_palette_command("a", "search", "Alpha")};
  PlotResponse r;
  PlotSetup s = bare();
  s.rect = ImRect{0, 0, 1280, 800};
  const auto body = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({1280, 800});
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    r = Plot("p", s).end();
    ImGui::End();
    show_command_palette(palette, commands);
  };
  ui.frames(3, body);
  const ImRect over = ui.window_rect("vexo_command_palette");
  ASSERT_GT(over.GetWidth(), 0.0f);
  ASSERT_NE(GImGui->ActiveId, 0u);
  ASSERT_EQ(GImGui->ActiveIdWindow, ImGui::FindWindowByName("vexo_command_palette"));
  const struct {
    ImVec2 at;
    bool reaches;
  } cases[] = {
      {{over.Min.x - 100, over.GetCenter().y}, true},
      {{over.GetCenter().x, over.Max.y + 100}, true},
      {over.GetCenter(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at.x << ", " << c.at.y);
    // From over the palette's field, the wheel turned as the pointer arrives.
    ui.mouse_move({over.Min.x + 60, over.Min.y + 20});
    ui.frame(body);
    ui.mouse_move(c.at);
    ui.wheel(1.0f);
    ui.frame(body);
    EXPECT_EQ(r.scroll.y != 0.0f, c.reaches);
    EXPECT_EQ(GImGui->ActiveIdWindow, ImGui::FindWindowByName("vexo_command_palette"));
  }
}

TEST(PlotWidget, PrimaryDragPansOnlyTheAllowedAxes) {
  HeadlessUi ui;
  Bounds b;
  const auto drag = [&](PlotSetup s, ImVec2 from, ImVec2 to) {
    const auto body = in_window([&, s] { b = Plot("p", s).end().bounds; });
    ui.mouse_move(from);
    ui.frame(body);
    ui.mouse_down(0);
    ui.frame(body);
    ui.mouse_move(to);
    ui.frame(body);
    ui.mouse_up(0);
    ui.frame(body);
  };
  PlotSetup s = bare();
  ui.frame(in_window([&] {
    Plot p("p", s);
    p.set_bounds({{0, 600}, {0, 400}});
    p.end();
  }));
  s.pan = {true, false};
  drag(s, {400, 300}, {300, 250});  // 100 pixels left, 50 up
  EXPECT_EQ(b.x, (Range{100, 700}));
  EXPECT_EQ(b.y, (Range{0, 400}));
  s.pan = {false, false};
  drag(s, {400, 300}, {300, 250});
  EXPECT_EQ(b.x, (Range{100, 700}));
  s.pan = {true, true};
  drag(s, {400, 300}, {500, 250});
  EXPECT_EQ(b.x, (Range{0, 600}));
  EXPECT_EQ(b.y, (Range{-50, 350}));
}

TEST(PlotWidget, AxesTakeTheirStripsAndTheYAxisCanBeHidden) {
  HeadlessUi ui;
  std::vector<std::pair<double, double>> y_calls;
  ImRect with_axis, without_axis;
  const auto body = [&](bool show_y) {
    return in_window([&, show_y] {
      PlotSetup s = bare();
      s.show_x_axis = true;
      s.show_y_axis = show_y;
      s.y_title = "speed";
      s.y_tick_label = [&](double v, double step) {
        y_calls.emplace_back(v, step);
        return plain_tick_label(v, step);
      };
      Plot p("p", s);
      p.set_bounds({{0, 10}, {0, 100}});
      (show_y ? with_axis : without_axis) = p.end().plot_rect;
    });
  };
  ui.frames(2, body(true));
  EXPECT_GT(with_axis.Min.x, kRect.Min.x + 10);
  EXPECT_LT(with_axis.Max.y, kRect.Max.y);  // the x strip below
  EXPECT_FALSE(y_calls.empty());
  y_calls.clear();
  ui.frames(2, body(false));
  EXPECT_EQ(without_axis.Min.x, kRect.Min.x);
  EXPECT_TRUE(y_calls.empty());
}

TEST(PlotWidget, TickLabelsGetValueAndStepOnOneTwoFiveSteps) {
  HeadlessUi ui;
  std::vector<std::pair<double, double>> calls;
  ui.frame(in_window([&] {
    PlotSetup s = bare();
    s.show_x_axis = true;
    s.x_tick_label = [&](double v, double step) {
      calls.emplace_back(v, step);
      return plain_tick_label(v, step);
    };
    Plot p("p", s);
    p.set_x_bounds({-3.3, 7.7});
    p.end();
  }));
  ASSERT_FALSE(calls.empty());
  const double step = calls.back().second;
  const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
  EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
              std::abs(mantissa - 5) < 1e-9)
      << step;
  for (const auto& [v, st] : calls) {
    if (st != step) continue;  // the widening pass measures coarser steps too
    EXPECT_GE(v, -3.3);
    EXPECT_LE(v, 7.7);
    EXPECT_NEAR(std::remainder(v, step), 0.0, 1e-9);
  }
}

TEST(PlotWidget, ColoursComeFromTheTheme) {
  HeadlessUi ui;
  ui.frame(in_window([&] {
    Plot p("p", bare());
    p.set_bounds({{0, 10}, {0, 10}});
    p.end();
  }));
  const Palette& pal = current_palette();
  EXPECT_GT(ui.count_vertices(to_im_u32(pal.grid_minor), kRect), 0u);
  EXPECT_GT(ui.count_vertices(to_im_u32(pal.grid_major), kRect), 0u);  // the frame
  // Grid and ground off: nothing but the items.
  ui.frame(in_window([&] {
    PlotSetup s = bare();
    s.grid = {false, false};
    s.background = false;
    Plot("p", s).end();
  }));
  EXPECT_EQ(ui.count_vertices(to_im_u32(pal.grid_minor), kRect), 0u);
  EXPECT_EQ(ui.count_vertices(to_im_u32(pal.grid_major), kRect), 0u);
}

TEST(PlotWidget, TickLabelsOnTheEdgesStayWholeInsideTheWidget) {
  struct Case {
    bool y_axis;
    Range x, y;
  };
  // Ranges whose first and last ticks fall exactly on the plot's edges.
  const Case cases[] = {
      {true, {0, 10}, {0, 10}},
      {false, {0, 10}, {0, 10}},
      {true, {-1000, 1000}, {-2, 2}},
      {false, {100, 1000}, {0.5, 1.5}},
  };
  for (const Case& c : cases) {
    HeadlessUi ui;
    PlotSetup s;
    s.rect = kRect;
    s.show_y_axis = c.y_axis;
    // The second frame lays the y labels out in the width the first one measured.
    for (int frame = 0; frame < 2; ++frame) {
      ui.frame(in_window([&] {
        Plot p("p", s);
        p.set_bounds({c.x, c.y});
        p.end();
      }));
    }
    const auto labels = drawn_extent(ui, to_im_u32(current_palette().plot_text), Drawn::Glyphs);
    ASSERT_GT(labels.count, 0u);
    const ImRect& b = labels.bounds;
    SCOPED_TRACE(::testing::Message()
                 << "y axis " << c.y_axis << " x " << c.x.min << ".." << c.x.max);
    EXPECT_GE(b.Min.x, kRect.Min.x - kGlyphBearing);
    EXPECT_LE(b.Max.x, kRect.Max.x + kGlyphBearing);
    EXPECT_GE(b.Min.y, kRect.Min.y - kGlyphBearing);
    EXPECT_LE(b.Max.y, kRect.Max.y + kGlyphBearing);
    // The labels of the edge ticks are there, moved inside rather than dropped.
    EXPECT_LT(b.Min.x, kRect.Min.x + 12.0f);
    EXPECT_GT(b.Max.x, kRect.Max.x - 12.0f);
    if (c.y_axis) {
      EXPECT_LT(b.Min.y, kRect.Min.y + 12.0f);
    }
  }
}

TEST(PlotWidget, ACurveOnAFixedRangeEdgeIsPaintedOverTheFrame) {
  struct Case {
    const char* edge;
    double y;
    float screen_y;
  };
  const Case cases[] = {{"top", 1.0, kRect.Min.y}, {"bottom", 0.0, kRect.Max.y}};
  for (const Case& c : cases) {
    HeadlessUi ui;
    const PlotSetup s = bare();
    const std::vector<Point> pts{{0.0, c.y}, {1.0, c.y}};
    ui.frame(in_window([&] {
      Plot p("p", s);
      p.set_bounds({{0, 1}, {0, 1}});
      p.line("edge", pts, {kRed, 1.2f});
      p.end();
    }));
    const auto frame = drawn_extent(ui, to_im_u32(current_palette().grid_major), Drawn::Shapes);
    const auto curve = drawn_extent(ui, to_im_u32(kRed), Drawn::Shapes);
    ASSERT_GT(frame.count, 0u) << c.edge;
    ASSERT_GT(curve.count, 0u) << c.edge;
    EXPECT_GT(curve.first, frame.last) << c.edge;
    EXPECT_NEAR(curve.bounds.GetCenter().y, c.screen_y, 1.0f) << c.edge;
  }
}

}  // namespace
}  // namespace vexo::fw::plot
