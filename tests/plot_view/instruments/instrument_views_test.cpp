// The G-G diagram and the bars view in headless frames: the hint of a window without enough
// curves and no menu then, what two or three curves draw, the cursor moving the marker and
// the fills, and the settings menus: following the zoom, the scale field and "auto", and
// swapping the G-G diagram's X and Y.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "VexoFramework/color.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "plot_model/instruments/bars_model.h"
#include "plot_model/instruments/gg_model.h"
#include "plot_view/common/plot_host.h"
#include "plot_view/instruments/bars_view.h"
#include "plot_view/instruments/gg_view.h"
#include "plot_view/plot_testing.h"
#include "testing/headless_frame.h"
#include "testing/headless_item_lookup.h"
#include "testing/headless_typing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::Drawn;
using testing::IdPart;

// G-G: "lat" 0, 0.01 … 2 and "lon" 0, −0.005 … −1, every 10 ms over 0 … 2 s, so that the
// sample at t reads (t, −t / 2); "other" a third channel. Bars: "neg" spans −2 … 2 and reads −1
// from 2 s, "pos" spans 10 … 20 and reads 15 from 2 s, "flat" is 3 throughout.
Dataset instr_views_session() {
  std::vector<double> lat(201), lon(201), other(201, 0.25);
  for (std::size_t i = 0; i < lat.size(); ++i) {
    lat[i] = 0.01 * static_cast<double>(i);
    lon[i] = -0.005 * static_cast<double>(i);
  }
  std::vector<double> neg(201, -1.0), pos(201, 15.0), flat(201, 3.0);
  neg[0] = -2.0;
  neg[100] = 2.0;
  pos[0] = 10.0;
  pos[100] = 20.0;
  return testing::session_of(
      201, 0.01,
      {{"lat", lat}, {"lon", lon}, {"other", other}, {"neg", neg}, {"pos", pos}, {"flat", flat}});
}

ImU32 instr_views_u32(CurveColor c, float factor = 1.0f) {
  return fw::to_im_u32(fw::scaled({c.r, c.g, c.b, c.a}, factor));
}

ImU32 instr_views_weak_colour() {
  return ImGui::ColorConvertFloat4ToU32(GImGui->Style.Colors[ImGuiCol_TextDisabled]);
}

struct InstrViewsHost : testing::HeadlessFrame {
  explicit InstrViewsHost(PlotKind kind, ImVec2 size = {640, 480})
      : HeadlessFrame(testing::HostWindow{.name = "instr_host", .size = size}), kind(kind) {
    w.kind = kind;
  }

  Dataset ds = instr_views_session();
  PlotKind kind;
  PlotWindow w = new_plot_window(5, "instr", {}, YLayoutLanes{});
  double cursor = 1.0;
  FrameContext ctx;
  void view() override {
    if (kind == PlotKind::Gg) {
      gg_plot(w, ctx, ds, cursor);
    } else {
      bars_plot(w, ctx, ds, cursor);
    }
  }

  void drop(std::size_t channel) { add_dropped_channel(w, ds, channel); }
  CurveColor colour(std::size_t curve) const { return w.curves[curve].color; }
  ImGuiWindow* menu() const { return level(0); }
  // A point on an item of the menu, searched row by row from the top and along each row.
  std::optional<ImVec2> find(const std::vector<IdPart>& path) {
    return HeadlessFrame::find(
        0, path, {.from = testing::ItemSearch::From::Top, .insets = {12.0f}, .across = 12.0f});
  }
  bool click(const std::vector<IdPart>& path) {
    const auto at = find(path);
    if (!at) return false;
    ui.click(*at, body);
    return true;
  }
  // The field of the scale row, inside the id the number input makes of "gg_max" and the
  // window id.
  std::optional<ImVec2> scale_field() {
    const ImGuiID input = testing::window_item_id(menu(), {"num_input", "gg_max", 5});
    return find({static_cast<int>(input), "##value"});
  }
  GgGeometry geometry(double scale) const {
    return gg_geometry(area.Min.x, area.Min.y, area.GetWidth(), area.GetHeight(), scale);
  }
  BarLayout bar(std::size_t i) const {
    return bar_layout(area.Min.x, area.Min.y, area.GetWidth(), area.GetHeight(), w.curves.size(),
                      i);
  }
};

TEST(InstrumentViews, WindowsWithoutTheirCurvesShowTheHintAndNoMenu) {
  struct Case {
    PlotKind kind;
    std::vector<std::size_t> dropped;
  };
  for (const Case& k :
       {Case{PlotKind::Gg, {}}, Case{PlotKind::Gg, {0}}, Case{PlotKind::Bars, {}}}) {
    InstrViewsHost h(k.kind);
    for (const std::size_t c : k.dropped) h.drop(c);
    h.ui.frames(2, h.body);
    const auto hint = h.glyphs(instr_views_weak_colour());
    ASSERT_GT(hint.count, 0u) << k.dropped.size();
    EXPECT_NEAR(hint.bounds.GetCenter().x, h.area.GetCenter().x, 2.0f);
    EXPECT_NEAR(hint.bounds.GetCenter().y, h.area.GetCenter().y, 3.0f);
    h.open_menu();
    EXPECT_FALSE(h.menu_open());
    EXPECT_FALSE(h.w.gg_points);
  }
}

TEST(GgView, TwoCurvesDrawRingsCloudMarkerAndValueLines) {
  InstrViewsHost h(PlotKind::Gg);
  h.drop(0);
  h.drop(1);
  h.ui.frames(2, h.body);
  ASSERT_TRUE(h.w.gg_points);
  EXPECT_EQ(h.w.gg_points->points.size(), 201u);
  const fw::Palette& pal = fw::current_palette();
  const GgGeometry g = h.geometry(2.0);  // the largest value, 2, is its own nice ceiling

  // Rings at 1 and 2 in the grid colour, the outer one of radius R around the centre.
  const auto rings = h.shapes(fw::to_im_u32(pal.grid_minor));
  ASSERT_GT(rings.count, 0u);
  EXPECT_NEAR(rings.bounds.GetCenter().x, g.centre.x, 1.0f);
  EXPECT_NEAR(rings.bounds.GetWidth(), 2.0f * g.radius, 2.5f);
  EXPECT_GT(h.glyphs(fw::to_im_u32(pal.plot_text)).count, 0u);  // their labels
  EXPECT_NEAR(h.shapes(fw::to_im_u32(pal.grid_major)).bounds.GetWidth(), 2.0f * g.radius, 1.5f);

  // The cloud, in the second curve's colour at half, from (0, 0) to (2, −1): eight-sided
  // dots, six triangles each.
  const auto cloud = h.shapes(instr_views_u32(h.colour(1), 0.5f));
  EXPECT_EQ(cloud.count, 201u * 18u);
  EXPECT_NEAR(cloud.bounds.Min.x, g.centre.x - 1.3f, 0.1f);
  EXPECT_NEAR(cloud.bounds.Max.x, g.at(2.0, -1.0).x + 1.3f, 0.1f);
  EXPECT_NEAR(cloud.bounds.Max.y, g.at(2.0, -1.0).y + 1.3f, 0.1f);

  // The marker at the cursor (1 s: (1, −0.5)) and the tail behind it.
  const auto marker = h.shapes(fw::to_im_u32(pal.cursor));
  EXPECT_NEAR(marker.bounds.GetCenter().x, g.at(1.0, -0.5).x, 0.5f);
  EXPECT_NEAR(marker.bounds.GetCenter().y, g.at(1.0, -0.5).y, 0.5f);
  const auto tail = h.shapes(fw::to_im_u32(fw::scaled(pal.cursor, 0.8f)));
  ASSERT_GT(tail.count, 0u);
  EXPECT_NEAR(tail.bounds.Min.x, g.at(0.0, 0.0).x, 1.5f);  // 1.5 s back, clipped at 0 s
  EXPECT_NEAR(tail.bounds.Max.x, g.at(1.0, 0.0).x, 1.5f);

  // The value lines, in each curve's colour, 16 points apart at the top left.
  const auto first = h.glyphs(instr_views_u32(h.colour(0)));
  const auto second = h.glyphs(instr_views_u32(h.colour(1)));
  ASSERT_GT(first.count, 0u);
  ASSERT_GT(second.count, 0u);
  EXPECT_NEAR(first.bounds.Min.x, h.area.Min.x + 8.0f, 2.0f);
  EXPECT_NEAR(second.bounds.Min.y - first.bounds.Min.y, 16.0f, 1.0f);
}

TEST(GgView, CursorMovesTheMarkerAndTheShiftMovesOnlyIt) {
  InstrViewsHost h(PlotKind::Gg);
  h.drop(0);
  h.drop(1);
  const ImU32 cursor = fw::to_im_u32(fw::current_palette().cursor);
  const ImU32 tail_colour = fw::to_im_u32(fw::scaled(fw::current_palette().cursor, 0.8f));
  struct Case {
    double cursor, shift, x, y;
  };
  for (const Case k : {Case{0.5, 0.0, 0.5, -0.25}, Case{1.8, 0.0, 1.8, -0.9},
                       Case{9.0, 0.0, 2.0, -1.0}, Case{1.0, 0.5, 0.5, -0.5}}) {
    h.cursor = k.cursor;
    h.w.curves[0].shift_x = k.shift;
    h.ui.frames(2, h.body);
    const GgGeometry g = h.geometry(2.0);
    const auto marker = h.shapes(cursor);
    EXPECT_NEAR(marker.bounds.GetCenter().x, g.at(k.x, k.y).x, 0.5f) << k.cursor;
    EXPECT_NEAR(marker.bounds.GetCenter().y, g.at(k.x, k.y).y, 0.5f) << k.cursor;
    // The tail follows the samples, whatever the shift; 7.5 s after the data it is gone.
    const auto tail = h.shapes(tail_colour);
    if (k.cursor > 3.6) {
      EXPECT_EQ(tail.count, 0u);
    } else {
      EXPECT_NEAR(tail.bounds.Max.x, g.at(std::min(k.cursor, 2.0), 0).x, 1.5f) << k.cursor;
    }
  }
  EXPECT_EQ(h.w.gg_points->points.size(), 201u);  // the cloud ignores the shift
}

TEST(GgMenu, FollowScaleAndAutoFromTheSettings) {
  InstrViewsHost h(PlotKind::Gg);
  h.drop(0);
  h.drop(1);
  h.ctx.shared_range = XRange{0.0, 1.0};
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.w.gg_points->points.size(), 101u);
  h.open_menu();
  ASSERT_TRUE(h.menu_open());
  EXPECT_EQ(GImGui->OpenPopupStack[0].PopupId,
            ImHashStr("gg_view5_menu", 0, GImGui->OpenPopupStack[0].OpenParentId));
  EXPECT_FALSE(h.find({"auto"}));  // no scale set: no way back to it

  ASSERT_TRUE(h.click({"Suivre le zoom des fenêtres temps"}));
  EXPECT_FALSE(h.w.settings.gg.gg_follow);
  h.ui.frame(h.body);
  EXPECT_EQ(h.w.gg_points->points.size(), 201u);
  ASSERT_TRUE(h.menu_open());

  // A typed scale draws the rings 0.5, 1.0 and 1.5; "auto" clears it.
  auto field = h.scale_field();
  ASSERT_TRUE(field);
  testing::type_into_field(h.ui, h.body, *field, 1, "1,5");
  EXPECT_EQ(h.w.settings.gg.gg_max, 1.5);
  h.ui.frames(2, h.body);
  // The largest value, 2, now lies beyond the outer ring.
  const GgGeometry scaled = h.geometry(1.5);
  const auto cloud = h.shapes(instr_views_u32(h.colour(1), 0.5f));
  EXPECT_NEAR(cloud.bounds.Max.x, scaled.at(2.0, 0.0).x + 1.3f, 0.1f);
  EXPECT_GT(cloud.bounds.Max.x, scaled.centre.x + scaled.radius + 50.0f);
  ASSERT_TRUE(h.click({"auto"}));
  EXPECT_EQ(h.w.settings.gg.gg_max, 0.0);
  h.ui.frames(2, h.body);
  EXPECT_FALSE(h.find({"auto"}));

  // Negative or zero: back to the automatic scale.
  for (const char* typed : {"-3", "0"}) {
    h.w.settings.gg.gg_max = 4.0;
    h.ui.frames(2, h.body);
    field = h.scale_field();
    ASSERT_TRUE(field) << typed;
    testing::type_into_field(h.ui, h.body, *field, 1, typed);
    EXPECT_EQ(h.w.settings.gg.gg_max, 0.0) << typed;
  }
}

TEST(GgMenu, SwappingXAndYDropsTheCloudAndMirrorsIt) {
  InstrViewsHost h(PlotKind::Gg);
  h.drop(0);
  h.drop(1);
  h.ui.frames(2, h.body);
  const CurveColor x_colour = h.colour(0);
  const ImRect first_line = h.glyphs(instr_views_u32(h.colour(0))).bounds;
  h.open_menu();
  ASSERT_TRUE(h.click({"Échanger X et Y"}));
  EXPECT_FALSE(h.w.gg_points);  // dropped in the frame of the click
  EXPECT_EQ(h.w.curves[0].channel, 1u);
  EXPECT_EQ(h.w.curves[1].channel, 0u);
  h.ui.frames(2, h.body);
  EXPECT_FALSE(h.menu_open());
  ASSERT_TRUE(h.w.gg_points);
  const auto& p = h.w.gg_points->points;
  ASSERT_EQ(p.size(), 201u);
  EXPECT_EQ(p[200].x, -1.0f);
  EXPECT_EQ(p[200].y, 2.0f);
  // The former X curve now writes the second value line and colours the cloud.
  EXPECT_NEAR(h.glyphs(instr_views_u32(x_colour)).bounds.Min.y, first_line.Min.y + 16.0f, 1.0f);
  EXPECT_EQ(h.shapes(instr_views_u32(x_colour, 0.5f)).count, 201u * 18u);
}

TEST(BarsView, ThreeBarsFilledFromTheirBaseToTheCursorValue) {
  InstrViewsHost h(PlotKind::Bars);
  h.drop(3);                    // neg: −2 … 2, −1 at the cursor
  h.drop(4);                    // pos: 10 … 20, 15
  h.drop(5);                    // flat at 3, centred on it
  h.w.curves[1].hidden = true;  // keeps its slot and bar
  h.cursor = 1.5;
  h.ui.frames(2, h.body);
  struct Case {
    double value, base;
  };
  const Case cases[] = {{0.25, 0.5}, {0.5, 0.0}, {0.5, 0.0}};
  for (std::size_t i = 0; i < 3; ++i) {
    const BarLayout b = h.bar(i);
    const auto fill = h.shapes(instr_views_u32(h.colour(i), 0.85f));
    ASSERT_GT(fill.count, 0u) << i;
    // Within the half point of the anti-aliased fringe.
    EXPECT_NEAR(fill.bounds.Min.x, b.x0 + 2.0f, 0.75f) << i;
    EXPECT_NEAR(fill.bounds.Max.x, b.x1 - 2.0f, 0.75f) << i;
    EXPECT_NEAR(fill.bounds.Min.y, b.y(std::max(cases[i].value, cases[i].base)), 0.75f) << i;
    EXPECT_NEAR(fill.bounds.Max.y, b.y(std::min(cases[i].value, cases[i].base)), 0.75f) << i;
    // Label above, value below, centred on the slot.
    const auto text = h.glyphs(instr_views_u32(h.colour(i)));
    EXPECT_NEAR(text.bounds.GetCenter().x, b.slot_centre(), 20.0f) << i;
    EXPECT_LT(text.bounds.Min.y, b.top) << i;
    EXPECT_GT(text.bounds.Max.y, b.bottom) << i;
  }
  // One zero line, in the middle of the bar whose range spans zero.
  const auto zero = h.shapes(fw::to_im_u32(fw::current_palette().zero_line));
  EXPECT_NEAR(zero.bounds.GetCenter().y, h.bar(0).y(0.5), 1.0f);
  EXPECT_NEAR(zero.bounds.Min.x, h.bar(0).x0, 1.0f);
  EXPECT_NEAR(zero.bounds.Max.x, h.bar(0).x1, 1.0f);

  // At 0 s "neg" reads −2: the fill hangs from zero to the bottom; "pos" reads 10, its low end.
  h.cursor = 0.0;
  h.ui.frames(2, h.body);
  const auto fill = h.shapes(instr_views_u32(h.colour(0), 0.85f));
  EXPECT_NEAR(fill.bounds.Min.y, h.bar(0).y(0.5), 0.75f);
  EXPECT_NEAR(fill.bounds.Max.y, h.bar(0).bottom, 0.75f);
  EXPECT_EQ(h.shapes(instr_views_u32(h.colour(1), 0.85f)).count, 0u);  // at its base: no fill
}

// In a narrow pane a label longer than its slot is cut with an ellipsis inside the slot
// instead of running over the neighbouring bar's label and out of the pane.
TEST(BarsView, LabelsLongerThanTheirSlotAreCutInsideIt) {
  InstrViewsHost h(PlotKind::Bars, {200, 300});
  h.ds.channels[3].name = "front_left_brake_pressure_sensor";
  h.drop(3);
  h.drop(4);
  h.ui.frames(2, h.body);
  for (std::size_t i = 0; i < 2; ++i) {
    const BarLayout b = h.bar(i);
    const ImRect label_row(b.slot_left - 200.0f, h.area.Min.y, b.slot_left + b.slot_width + 200.0f,
                           b.top);
    const auto label =
        fw::testing::drawn_extent(h.ui, instr_views_u32(h.colour(i)), Drawn::Glyphs, label_row);
    ASSERT_GT(label.count, 0u) << i;
    EXPECT_GE(label.bounds.Min.x, b.slot_left) << i;
    EXPECT_LE(label.bounds.Max.x, b.slot_left + b.slot_width) << i;
  }
}

TEST(BarsMenu, FollowingTheZoomMovesTheMarks) {
  InstrViewsHost h(PlotKind::Bars);
  h.drop(3);
  h.ctx.shared_range = XRange{1.5, 2.0};  // only −1 there
  h.ui.frames(2, h.body);
  const ImU32 mark = instr_views_u32(h.colour(0), 0.6f);
  const BarLayout b = h.bar(0);
  EXPECT_NEAR(h.shapes(mark).bounds.GetCenter().y, b.y(0.25), 1.0f);
  EXPECT_NEAR(h.shapes(mark).bounds.Min.x, b.x0 - 4.0f, 1.0f);
  EXPECT_NEAR(h.shapes(mark).bounds.Max.x, b.x1 + 4.0f, 1.0f);

  h.open_menu();
  ASSERT_TRUE(h.menu_open());
  ASSERT_TRUE(h.click({"Repères min/max sur la période zoomée"}));
  EXPECT_FALSE(h.w.settings.bars.bars_follow);
  h.ui.frame(h.body);
  // The whole session: −2 at the bottom and 2 at the top.
  EXPECT_NEAR(h.shapes(mark).bounds.Min.y, b.top - 0.6f, 1.0f);
  EXPECT_NEAR(h.shapes(mark).bounds.Max.y, b.bottom + 0.6f, 1.0f);
}

}  // namespace
}  // namespace vexo
