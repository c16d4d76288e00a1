// The gauges and values views in headless frames: the hint of an empty window without a menu,
// dials and bands of dropped curves, the needle and the big digits following the cursor, the
// bottom line of compared laps and of the datum, and the right-click menu whose list removes
// curves.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "VexoFramework/color.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "plot_model/instruments/gauge_model.h"
#include "plot_view/common/plot_host.h"
#include "plot_view/instruments/gauge_view.h"
#include "plot_view/instruments/instrument_frame.h"
#include "plot_view/instruments/value_view.h"
#include "plot_view/plot_testing.h"
#include "plot_view/time_window_fixture.h"
#include "testing/headless_frame.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::Drawn;
using fw::testing::drawn_extent;
constexpr double kGvNaN = std::numeric_limits<double>::quiet_NaN();

// "rpm" 0 … 100 over 0 … 10 s (unit "rpm"), "oil" 5 with a hole at 4 s, "temp" 20 … 30.
Dataset gv_session() {
  std::vector<double> oil(11, 5.0);
  oil[0] = 1.0;
  oil[4] = kGvNaN;
  std::vector<double> temp(11);
  for (std::size_t i = 0; i < temp.size(); ++i) temp[i] = 20.0 + static_cast<double>(i);
  Dataset ds = testing::session_of(
      11, 1.0, {{"rpm", testing::ramp(11, 10.0)}, {"oil", oil}, {"temp", temp}});
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "rpm"};
  return ds;
}

// Five colours apart from each other and from the palette's.
CurveColor gv_test_colour(std::size_t i) {
  const auto k = static_cast<std::uint8_t>(37 * i);
  return {static_cast<std::uint8_t>(201 - k), static_cast<std::uint8_t>(53 + k), 97, 255};
}

ImU32 gv_hint_colour() {
  return ImGui::ColorConvertFloat4ToU32(GImGui->Style.Colors[ImGuiCol_TextDisabled]);
}

struct GvHost : testing::HeadlessFrame {
  Dataset ds = gv_session();
  PlotWindow w = new_plot_window(7, "gv", {}, YLayoutLanes{});
  double cursor = 5.0;
  std::vector<ComparedTrace> compared;
  FrameContext ctx;
  void view() override {
    ctx.compared = compared;
    if (w.kind == PlotKind::Gauge)
      gauge_plot(w, ds, cursor, fw::current_palette());
    else
      value_plot(w, ctx, ds, cursor);
  }

  explicit GvHost(PlotKind kind, ImVec2 size = {640, 480})
      : HeadlessFrame(testing::HostWindow{.name = "gv_host", .size = size}) {
    w.kind = kind;
  }
  void drop(std::size_t channel) { add_dropped_channel(w, ds, channel); }
  CurveColor colour(std::size_t curve) const { return w.curves[curve].color; }
  ScreenBox box() const { return {area.Min.x, area.Min.y, area.GetWidth(), area.GetHeight()}; }
  // Clicks the remove button of curve `i` in the open menu.
  bool remove_curve(std::size_t i) {
    return click(0, {static_cast<int>(i), "×"}, {.insets = {12.0f}});
  }
};

TEST(GaugeValueViews, EmptyWindowShowsOnlyTheCentredHintAndNoMenu) {
  for (const PlotKind kind : {PlotKind::Gauge, PlotKind::Value}) {
    GvHost h(kind);
    h.ui.frames(2, h.body);
    const auto hint = h.glyphs(gv_hint_colour());
    ASSERT_GT(hint.count, 0u);
    EXPECT_NEAR(hint.bounds.GetCenter().x, h.area.GetCenter().x, 2.0f);
    EXPECT_NEAR(hint.bounds.GetCenter().y, h.area.GetCenter().y, 3.0f);
    EXPECT_EQ(h.shapes(fw::to_im_u32(fw::current_palette().grid_major)).count, 0u);
    h.right_click(h.area.GetCenter());
    EXPECT_FALSE(h.menu_open());

    h.drop(0);
    h.ui.frames(2, h.body);
    EXPECT_EQ(h.glyphs(gv_hint_colour(), hint.bounds).count, 0u);
    EXPECT_GT(h.glyphs(instrument_colour(h.colour(0))).count, 0u);
  }
}

// Each dial lies in its grid cell: the scale arcs of five curves fill three columns and two
// rows, the value arcs in each curve's colour at 90 %, and the needle follows the cursor.
TEST(GaugeView, DialsInTheirCellsWithNeedlesThatFollowTheCursor) {
  GvHost h(PlotKind::Gauge);
  h.drop(0);
  h.ui.frames(2, h.body);
  const ImU32 needle = fw::to_im_u32(fw::current_palette().cursor);
  const DialPlace one = dial_place(h.box(), 1, 0);
  const Vec2f c = one.centre;

  // At 5 s the ramp is at mid-range: the needle stands straight up from a tail under the hub.
  auto n = h.shapes(needle);
  ASSERT_GT(n.count, 0u);
  EXPECT_NEAR(n.bounds.GetCenter().x, c.x, 2.5f);
  EXPECT_NEAR(n.bounds.Min.y, c.y - (one.radius - 12.0f), 2.5f);
  EXPECT_NEAR(n.bounds.Max.y, c.y + 0.12f * one.radius, 2.5f);
  // The value arc runs from the low end up to the top.
  const auto arc = h.shapes(instrument_colour(h.colour(0), 0.9));
  EXPECT_NEAR(arc.bounds.Max.y, c.y + 0.5f * one.radius, 4.0f);
  EXPECT_NEAR(arc.bounds.Max.x, c.x, 4.0f);

  // Past the recording's end: the needle at the high end, lower right of the hub.
  h.cursor = 50.0;
  h.ui.frames(2, h.body);
  n = h.shapes(needle);
  EXPECT_GT(n.bounds.Max.x, c.x + 0.8f * (one.radius - 12.0f));
  EXPECT_GT(n.bounds.Max.y, c.y + 0.4f * (one.radius - 12.0f));
  EXPECT_GT(h.shapes(instrument_colour(h.colour(0), 0.9)).bounds.Max.x, c.x + 0.8f * one.radius);

  // A hole in the data at the cursor: no needle and no value arc, the scale still drawn.
  h.drop(1);
  h.w.curves.erase(h.w.curves.begin());
  h.cursor = 4.0;
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.shapes(needle).count, 0u);
  EXPECT_EQ(h.shapes(instrument_colour(h.colour(0), 0.9)).count, 0u);
  EXPECT_GT(h.shapes(fw::to_im_u32(fw::current_palette().grid_major)).count, 0u);

  h.w.curves.clear();
  for (std::size_t i = 0; i < 5; ++i)
    h.w.curves.push_back(new_plot_curve(i % 3, gv_test_colour(i), h.ds));
  h.cursor = 5.0;
  h.ui.frames(2, h.body);
  const auto scale = h.shapes(fw::to_im_u32(fw::current_palette().grid_major));
  const DialPlace first = dial_place(h.box(), 5, 0);
  const DialPlace last = dial_place(h.box(), 5, 4);
  EXPECT_NEAR(scale.bounds.Min.x, first.centre.x - first.radius, 4.0f);
  EXPECT_NEAR(scale.bounds.Min.y, first.centre.y - first.radius, 4.0f);
  EXPECT_GT(scale.bounds.Max.y, last.centre.y);
  // The sixth cell, right of the last dial, stays empty.
  const DialPlace empty = dial_place(h.box(), 6, 5);
  const ImRect empty_cell(empty.cell.left, empty.cell.top, empty.cell.left + empty.cell.width,
                          empty.cell.top + empty.cell.height);
  EXPECT_EQ(h.shapes(fw::to_im_u32(fw::current_palette().grid_major), empty_cell).count, 0u);
  EXPECT_GT(h.glyphs(instrument_colour(h.colour(4)),
                     ImRect(last.cell.left, last.cell.top, last.cell.left + last.cell.width,
                            last.cell.top + last.cell.height))
                .count,
            0u);
}

// In small tiles the value text keeps clear of its dial's scale and of the scale's end
// values, and every text stays in its own cell: the value moves below the scale, shrinks or,
// last, the end values are left out. A large dial keeps its value in the scale's opening.
TEST(GaugeView, TextsOfSmallDialsLieOverNothingElse) {
  const ImU32 ends = fw::to_im_u32(fw::current_palette().plot_text);
  const ImU32 scale = fw::to_im_u32(fw::current_palette().grid_major);
  for (const ImVec2 size :
       {ImVec2{640, 480}, ImVec2{300, 240}, ImVec2{190, 130}, ImVec2{150, 96}}) {
    SCOPED_TRACE(size.x);
    GvHost h(PlotKind::Gauge, size);
    for (std::size_t i = 0; i < 4; ++i)
      h.w.curves.push_back(new_plot_curve(i % 3, gv_test_colour(i), h.ds));
    h.cursor = 6.5;  // "65.000 rpm"
    h.ui.frames(2, h.body);
    for (std::size_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      const DialPlace place = dial_place(h.box(), 4, k);
      const ImRect cell(place.cell.left, place.cell.top, place.cell.left + place.cell.width,
                        place.cell.top + place.cell.height);
      const ImU32 own = instrument_colour(h.colour(k));
      // The label takes the cell's top line; what lies below it is the value.
      const float label_bottom =
          h.glyphs(own, ImRect(cell.Min, {cell.Max.x, cell.Min.y + 17})).bounds.Max.y;
      const auto value = h.glyphs(own, ImRect({cell.Min.x, label_bottom + 0.5f}, cell.Max));
      ASSERT_GT(value.count, 0u);
      EXPECT_TRUE(cell.Contains(value.bounds));
      // The two end values, left and right of the hub.
      std::size_t end_glyphs = 0;
      for (const ImRect half : {ImRect(cell.Min, {place.centre.x, cell.Max.y}),
                                ImRect({place.centre.x, cell.Min.y}, cell.Max)}) {
        const auto end = h.glyphs(ends, half);
        end_glyphs += end.count;
        if (end.count == 0) continue;
        EXPECT_TRUE(cell.Contains(end.bounds));
        EXPECT_FALSE(end.bounds.Overlaps(value.bounds));
      }
      // No column of the value's glyphs meets the scale's arc, in a cell that has room for
      // the value below it (a 75 × 48 cell has none: there the value crosses the arc, but
      // still no other text).
      if (size.x < 190.0f) continue;
      const int first = static_cast<int>(value.bounds.Min.x);
      const auto columns = fw::testing::column_coverage(
          h.ui, scale, first, static_cast<int>(value.bounds.Max.x) - first);
      for (const auto& spans : columns) {
        for (const auto& span : spans) {
          if (span.top < cell.Min.y || span.bottom > cell.Max.y) continue;  // a neighbour's
          EXPECT_FALSE(span.top < value.bounds.Max.y && value.bounds.Min.y < span.bottom)
              << span.top << "–" << span.bottom << " over " << value.bounds.Min.y << "–"
              << value.bounds.Max.y;
        }
      }
      if (size.x == 640.0f) {
        // Room to spare: the value in the opening at 0.55 r, the ends shown.
        EXPECT_GT(end_glyphs, 0u);
        EXPECT_NEAR(value.bounds.GetCenter().y, place.centre.y + 0.55f * place.radius, 3.0f);
      }
    }
  }
}

// One band per curve, each value in its own band; separators under all but the last.
TEST(ValueView, BandsWithTheirValuesAndSeparators) {
  GvHost h(PlotKind::Value);
  for (std::size_t i = 0; i < 3; ++i) h.drop(i);
  h.ui.frames(2, h.body);
  const float band = h.area.GetHeight() / 3.0f;
  for (std::size_t i = 0; i < 3; ++i) {
    const ImRect own(h.area.Min.x, h.area.Min.y + band * static_cast<float>(i), h.area.Max.x,
                     h.area.Min.y + band * static_cast<float>(i + 1));
    const auto value = h.glyphs(instrument_colour(h.colour(i)));
    EXPECT_GE(value.bounds.Min.y, own.Min.y) << i;
    EXPECT_LE(value.bounds.Max.y, own.Max.y) << i;
    EXPECT_NEAR(value.bounds.Max.x, h.area.Max.x - 12.0f, 4.0f) << i;
    EXPECT_NEAR(value.bounds.GetCenter().y, own.GetCenter().y, 6.0f) << i;
    const auto name = h.glyphs(instrument_colour(h.colour(i), 0.8));
    EXPECT_NEAR(name.bounds.Min.x, h.area.Min.x + 10.0f, 2.0f) << i;
    EXPECT_GE(name.bounds.Min.y, own.Min.y + 0.16f * band - 1.0f) << i;
  }
  const auto seps = h.shapes(fw::to_im_u32(fw::current_palette().grid_minor));
  EXPECT_NEAR(seps.bounds.Min.y, h.area.Min.y + band, 2.5f);
  EXPECT_NEAR(seps.bounds.Max.y, h.area.Min.y + 2.0f * band, 2.5f);
  EXPECT_NEAR(seps.bounds.Min.x, h.area.Min.x + 6.0f, 1.5f);

  // Without compared laps or a datum there is no bottom line.
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(h.glyphs(instrument_colour(h.colour(i), 0.65)).count, 0u);
}

// The big digits follow the cursor ("50.000 rpm", then "—" on a hole); compared laps and a
// datum bring the bottom line in.
TEST(ValueView, CursorComparedLapsAndDatum) {
  GvHost h(PlotKind::Value);
  h.drop(1);
  h.ui.frames(2, h.body);
  const ImU32 digits = instrument_colour(h.colour(0));
  const float wide = h.glyphs(digits).bounds.GetWidth();  // "5.000"
  h.cursor = 4.0;
  h.ui.frames(2, h.body);
  EXPECT_LT(h.glyphs(digits).bounds.GetWidth(), 0.5f * wide);  // "—"
  h.cursor = 5.0;

  const Dataset other = gv_session();
  ComparedTrace lap;
  lap.label = "run2 · Tour 3";
  lap.dataset = &other;
  h.compared = {lap, lap};
  h.ui.frames(2, h.body);
  const ImU32 bottom = instrument_colour(h.colour(0), 0.65);
  const auto two = h.glyphs(bottom);
  ASSERT_GT(two.count, 0u);
  EXPECT_NEAR(two.bounds.Max.x, h.area.Max.x - 12.0f, 4.0f);
  EXPECT_NEAR(two.bounds.Max.y, h.area.Max.y - 4.0f, 3.0f);
  h.compared.pop_back();
  h.ui.frames(2, h.body);
  EXPECT_LT(h.glyphs(bottom).count, two.count);
  // A compared session without the channel leaves the line out.
  Dataset lacking = gv_session();
  lacking.channels[1].name = "oil2";
  h.compared[0].dataset = &lacking;
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.glyphs(bottom).count, 0u);

  // A reference time brings the datum difference in, once both values it takes exist: not at
  // the hole at 4 s, but at 5 s.
  h.ctx.datum = 0.0;
  h.cursor = 4.0;
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.glyphs(bottom).count, 0u);
  h.cursor = 5.0;
  h.ui.frames(2, h.body);
  EXPECT_GT(h.glyphs(bottom).count, 0u);
}

// In a pane too narrow for the big digits at the size the band's height gives, they shrink
// to stay inside it instead of running out past its left edge; a wide pane keeps the size.
TEST(ValueView, BigDigitsShrinkToTheWidthOfANarrowPane) {
  for (const float width : {640.0f, 220.0f, 140.0f}) {
    GvHost h(PlotKind::Value, {width, 480});
    h.drop(0);  // "50.000 rpm"
    h.ui.frames(4, h.body);
    const auto digits = h.glyphs(instrument_colour(h.colour(0)));
    ASSERT_GT(digits.count, 0u) << width;
    EXPECT_GE(digits.bounds.Min.x, h.area.Min.x + 10.0f - 1.0f) << width;
    EXPECT_NEAR(digits.bounds.Max.x, h.area.Max.x - 12.0f, 4.0f) << width;
    if (width == 640.0f) {
      EXPECT_GT(digits.bounds.GetHeight(), 40.0f);  // 64 points, whole
    }
  }
}

// The menu opens on a right click; its list removes curves, down to the hint.
TEST(GaugeValueViews, RightClickMenuRemovesCurves) {
  for (const PlotKind kind : {PlotKind::Gauge, PlotKind::Value}) {
    GvHost h(kind);
    h.drop(0);
    h.drop(2);
    h.ui.frames(2, h.body);
    h.ui.click(h.area.GetCenter(), h.body);
    EXPECT_FALSE(h.menu_open());
    h.right_click(h.area.GetCenter());
    ASSERT_TRUE(h.menu_open());
    ASSERT_TRUE(h.remove_curve(0));
    ASSERT_EQ(h.w.curves.size(), 1u);
    EXPECT_EQ(h.w.curves[0].channel, 2u);
    ASSERT_TRUE(h.remove_curve(0));
    EXPECT_TRUE(h.w.curves.empty());
    h.ui.frames(2, h.body);
    EXPECT_GT(h.glyphs(gv_hint_colour()).count, 0u);
  }
}

// Through the window host: both kinds draw their curves' texts.
TEST(GaugeValueViews, DrawnByTheWindowHost) {
  ScopedLang lang(Lang::En);
  testing::TimeWindows t(gv_session());
  t.add({}, {20, 20});
  t.add({}, {20, 460});
  t.windows[0].kind = PlotKind::Gauge;
  t.windows[1].kind = PlotKind::Value;
  t.cursor = 5.0;
  add_dropped_channel(t.windows[0], t.data, 0);
  add_dropped_channel(t.windows[1], t.data, 2);
  t.frames(3);
  for (const PlotWindow& w : t.windows)
    EXPECT_GT(t.ui.count_vertices(instrument_colour(w.curves[0].color)), 0u) << w.id;
  EXPECT_GT(t.ui.count_vertices(fw::to_im_u32(fw::current_palette().cursor)), 0u);
}

}  // namespace
}  // namespace vexo
