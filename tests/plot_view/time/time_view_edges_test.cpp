// The edges of the time view in headless frames: scale and time labels stay whole inside
// the view, a curve on an edge of a fixed range is painted over the frame, the readout
// stands on a ground of its own and clear of the cursor label, the cursor label reads in
// every palette, the lap ribbons hide no peak, a narrow plot shortens a readout's name and
// keeps its value, and the help hint stays off the curves and the lap labels.

#include <gtest/gtest.h>

#include <vector>

#include "VexoFramework/color.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "plot_view/common/plot_host.h"
#include "plot_view/frame_testing.h"
#include "plot_view/plot_testing.h"
#include "plot_view/time/time_view.h"
#include "plot_view/time_view_body.h"

namespace vexo {
namespace {

using fw::testing::Drawn;
using fw::testing::drawn_extent;
using fw::testing::HeadlessUi;

// The view's body, with the plot widget to the right of the 62-pixel margin of the scales.
const ImRect kBody{40, 40, 840, 460};
constexpr float kPlotLeft = 40 + 62;
// A glyph's quad may start a little before the text's own box.
constexpr float kGlyphBearing = 1.0f;

// 100 s at 10 Hz lying on 100, the top of the fixed range [0, 100].
Dataset flat_session() {
  return testing::session_of(1001, 0.1, {{"speed", std::vector<double>(1001, 100.0)}});
}

struct View {
  HeadlessUi ui;
  Dataset data = flat_session();
  PlotWindow w = new_plot_window(0, "t", {}, YLayoutSharedFixed{0.0, 100.0});
  double cursor = 50.0;
  std::vector<ComparedTrace> traces;
  std::vector<Lap> laps;
  std::vector<std::vector<double>> sectors;

  ImRect body = kBody;

  explicit View(fw::Theme theme = fw::Theme::Paper) : ui(fw::Settings{.theme = theme}) {
    add_dropped_channel(w, data, 0);
  }

  void frames(int n) {
    FrameContext ctx = testing::context_of(data, laps);
    ctx.sector_durations = sectors;
    ctx.compared = traces;
    for (int i = 0; i < n; ++i) testing::time_view_body_frame(ui, body, w, ctx, data, cursor);
  }
  ImU32 curve_colour() const {
    const CurveColor c = w.curves.at(0).color;
    return fw::to_im_u32({c.r, c.g, c.b, c.a});
  }
};

fw::Color from_im(ImU32 c) {
  return {static_cast<std::uint8_t>(c >> IM_COL32_R_SHIFT),
          static_cast<std::uint8_t>(c >> IM_COL32_G_SHIFT),
          static_cast<std::uint8_t>(c >> IM_COL32_B_SHIFT),
          static_cast<std::uint8_t>(c >> IM_COL32_A_SHIFT)};
}

TEST(TimeViewEdges, ScaleAndTimeLabelsOnTheEdgesStayWholeInsideTheView) {
  View v;
  v.frames(3);
  ASSERT_DOUBLE_EQ(v.w.view_start, 0.0);
  ASSERT_DOUBLE_EQ(v.w.view_end, 100.0);
  // The value scale, in the curve's colour, left of the plot: its top label is the 100 at
  // the body's top edge.
  const auto scale =
      drawn_extent(v.ui, v.curve_colour(), Drawn::Glyphs, {0, 0, kPlotLeft, kBody.Max.y + 40});
  ASSERT_GT(scale.count, 0u);
  EXPECT_GE(scale.bounds.Min.y, kBody.Min.y - kGlyphBearing);
  EXPECT_LT(scale.bounds.Min.y, kBody.Min.y + 6.0f);
  // The time labels, 0 at the plot's left edge and 100 at its right edge.
  const auto times =
      drawn_extent(v.ui, fw::to_im_u32(fw::current_palette().plot_text), Drawn::Glyphs);
  ASSERT_GT(times.count, 0u);
  EXPECT_GE(times.bounds.Min.x, kPlotLeft - kGlyphBearing);
  EXPECT_LT(times.bounds.Min.x, kPlotLeft + 12.0f);
  EXPECT_LE(times.bounds.Max.x, kBody.Max.x + kGlyphBearing);
  EXPECT_GT(times.bounds.Max.x, kBody.Max.x - 12.0f);
  EXPECT_LE(times.bounds.Max.y, kBody.Max.y + kGlyphBearing);
}

TEST(TimeViewEdges, ACurveOnTheTopOfAFixedRangeIsPaintedOverTheFrame) {
  View v;
  v.frames(3);
  const auto frame =
      drawn_extent(v.ui, fw::to_im_u32(fw::current_palette().grid_major), Drawn::Shapes);
  const auto curve = drawn_extent(v.ui, v.curve_colour(), Drawn::Shapes, {kPlotLeft, 0, 900, 600});
  ASSERT_GT(frame.count, 0u);
  ASSERT_GT(curve.count, 0u);
  EXPECT_GT(curve.first, frame.last);
  EXPECT_NEAR(curve.bounds.Min.y, kBody.Min.y, 2.5f);
}

TEST(TimeViewEdges, TheReadoutStandsOnAGroundOfItsOwn) {
  // The session's readout, and the one of comparison mode in the trace's colour.
  const CurveColor trace_colour{200, 30, 30, 255};
  for (const bool compared : {false, true}) {
    View v;
    v.w.settings.time.value_mode = ValueMode::Right;
    if (compared) v.traces.push_back({"lap", &v.data, 0.0, 100.0, 0.0, trace_colour, false});
    v.frames(3);
    const ImU32 text_colour =
        compared ? fw::to_im_u32({trace_colour.r, trace_colour.g, trace_colour.b, trace_colour.a})
                 : v.curve_colour();
    const ImRect top_right{kBody.GetCenter().x, kBody.Min.y, kBody.Max.x, kBody.Min.y + 50};
    const auto text = drawn_extent(v.ui, text_colour, Drawn::Glyphs, top_right);
    const ImU32 ground_colour = fw::to_im_u32(fw::scaled(fw::current_palette().plot_fill, 0.85f));
    const auto ground = drawn_extent(v.ui, ground_colour, Drawn::Shapes);
    ASSERT_GT(text.count, 0u) << compared;
    ASSERT_GT(ground.count, 0u) << compared;
    ImRect covered = ground.bounds;
    covered.Expand(0.5f);
    EXPECT_TRUE(covered.Contains(text.bounds)) << compared;
    EXPECT_LT(ground.last, text.first) << compared;  // under the text, over the curves
  }
}

TEST(TimeViewEdges, TheCursorLabelReadsInEveryPalette) {
  for (fw::Theme theme : {fw::Theme::Paper, fw::Theme::Night, fw::Theme::Oscilloscope,
                          fw::Theme::Lab, fw::Theme::Draft}) {
    View v(theme);
    v.frames(3);
    const fw::Color ground = fw::current_palette().cursor;
    const ImRect top_band{kPlotLeft, kBody.Min.y, kBody.Max.x, kBody.Min.y + 24};
    const auto box = drawn_extent(v.ui, fw::to_im_u32(ground), Drawn::Shapes, top_band);
    ASSERT_GT(box.count, 0u) << static_cast<int>(theme);
    const std::vector<ImU32> texts = fw::testing::glyph_colors(v.ui, box.bounds);
    ASSERT_EQ(texts.size(), 1u) << static_cast<int>(theme);
    EXPECT_GE(fw::contrast_ratio(from_im(texts[0]), ground), 4.5) << static_cast<int>(theme);
  }
}

TEST(TimeViewEdges, TheReadoutStandsClearOfTheCursorLabel) {
  struct Case {
    ValueMode mode;
    double cursor;
  };
  // Follow beside the cursor, and the right-hand readout with the cursor at the right end.
  for (const Case c :
       {Case{ValueMode::Follow, 50.0}, Case{ValueMode::Right, 99.0}, Case{ValueMode::Left, 1.0}}) {
    View v;
    v.w.settings.time.value_mode = c.mode;
    v.cursor = c.cursor;
    v.frames(3);
    const ImRect top_band{kPlotLeft, kBody.Min.y, kBody.Max.x, kBody.Min.y + 60};
    const auto label =
        drawn_extent(v.ui, fw::to_im_u32(fw::current_palette().cursor), Drawn::Shapes, top_band);
    const auto text = drawn_extent(v.ui, v.curve_colour(), Drawn::Glyphs, top_band);
    ASSERT_GT(label.count, 0u) << static_cast<int>(c.mode);
    ASSERT_GT(text.count, 0u) << static_cast<int>(c.mode);
    EXPECT_GE(text.bounds.Min.y, label.bounds.Max.y) << static_cast<int>(c.mode);
  }
}

TEST(TimeViewEdges, TheLapRibbonsHideNoPeakOfTheCurves) {
  // A speed ramp peaking at the end of the view, under both ribbon rows (laps and sectors).
  std::vector<double> speed(1001);
  for (std::size_t i = 0; i < speed.size(); ++i) speed[i] = static_cast<double>(i) * 0.2;
  const std::vector<YLayout> layouts{YLayoutSharedAuto{}, YLayoutSharedFixed{0.0, 200.0},
                                     YLayoutSharedAutoVisible{}, YLayoutLanes{}};
  for (std::size_t l = 0; l < layouts.size(); ++l) {
    for (const bool sectors : {false, true}) {
      View v;
      v.data = testing::session_of(1001, 0.1, {{"speed", speed}});
      v.w = new_plot_window(0, "t", {}, layouts[l]);
      add_dropped_channel(v.w, v.data, 0);
      v.laps = {Lap{1, 0.0, 50.0}, Lap{2, 50.0, 100.0}};
      if (sectors) v.sectors = {{20.0, 30.0}, {25.0, 25.0}};
      v.frames(3);
      const float ribbons = sectors ? 26.0f : 13.0f;
      const auto curve =
          drawn_extent(v.ui, v.curve_colour(), Drawn::Shapes, {kPlotLeft, 0, 900, kBody.Max.y});
      ASSERT_GT(curve.count, 0u) << l;
      // The line is 1.2 pixels wide: its top edge may rise above the peak by half of that.
      EXPECT_GE(curve.bounds.Min.y, kBody.Min.y + ribbons - 1.0f) << l << " " << sectors;
    }
  }
}

// Glyphs drawn as quads: spaces draw none.
std::size_t glyph_count(const fw::testing::DrawnExtent& e) {
  return e.count / 6;
}

TEST(TimeViewEdges, ANarrowPlotShortensTheNameAndKeepsTheUnitAndValueWhole) {
  // "s_speed_kmh [km/h] = 100.000" is wider than the 140-pixel plot less its margins.
  constexpr std::size_t kTailGlyphs = std::string_view("[km/h]=100.000").size();
  constexpr std::size_t kWholeGlyphs = std::string_view("s_speed_kmh[km/h]=100.000").size();
  struct Case {
    ValueMode mode;
    double cursor;
  };
  for (const Case c : {Case{ValueMode::Right, 50.0}, Case{ValueMode::Left, 50.0},
                       Case{ValueMode::Follow, 50.0}, Case{ValueMode::Follow, 95.0}}) {
    View v;
    // A second curve puts the value scale in the plot's text colour, apart from the readout.
    v.data = testing::session_of(
        1001, 0.1,
        {{"s_speed_kmh", std::vector<double>(1001, 100.0)}, {"b", std::vector<double>(1001, 1.0)}});
    v.data.channels[0].cal = ChannelCal{.unit = "km/h"};
    v.w = new_plot_window(0, "t", {}, YLayoutSharedFixed{0.0, 200.0});
    add_dropped_channel(v.w, v.data, 0);
    add_dropped_channel(v.w, v.data, 1);
    v.w.settings.time.value_mode = c.mode;
    v.cursor = c.cursor;
    v.body = {40, 40, kPlotLeft + 140, 460};
    v.frames(3);
    // The first readout line, across the whole window.
    const ImRect row{0, kBody.Min.y + 20, 900, kBody.Min.y + 38};
    const auto text = drawn_extent(v.ui, v.curve_colour(), Drawn::Glyphs, row);
    const int mode = static_cast<int>(c.mode);
    ASSERT_GT(text.count, 0u) << mode;
    EXPECT_GE(text.bounds.Min.x, kPlotLeft + 8.0f - kGlyphBearing) << mode;
    EXPECT_LE(text.bounds.Max.x, v.body.Max.x + kGlyphBearing) << mode;
    // The unit and the value whole after an ellipsis, and the name shortened.
    EXPECT_GE(glyph_count(text), kTailGlyphs + 1) << mode;
    EXPECT_LT(glyph_count(text), kWholeGlyphs) << mode;
  }
}

TEST(TimeViewEdges, TheHelpHintStaysOffTheCurvesAndTheLapLabels) {
  const ImU32 hint_colour = fw::to_im_u32(fw::opaque(93, 102, 117));
  for (const float width : {800.0f, 240.0f}) {
    View v;
    v.laps = {Lap{1, 0.0, 30.0}, Lap{2, 30.0, 60.0}, Lap{3, 60.0, 100.0}};
    v.body = {40, 40, 40 + width, 460};
    v.frames(3);
    const fw::Palette& pal = fw::current_palette();
    const auto hint = drawn_extent(v.ui, hint_colour, Drawn::Glyphs);
    ASSERT_GT(hint.count, 0u) << width;
    // Below the tick labels (the curves' area ends above them), left of the axis title, and
    // clear of the lap labels at the foot of the plot.
    const auto ticks = drawn_extent(v.ui, fw::to_im_u32(pal.plot_text), Drawn::Glyphs,
                                    {kPlotLeft, 0, v.body.Max.x, v.body.Max.y});
    const auto title = drawn_extent(v.ui, fw::to_im_u32(pal.title_text), Drawn::Glyphs,
                                    {0, ticks.bounds.Max.y, 900, 600});
    const ImU32 lap_line = fw::to_im_u32(fw::scaled(pal.plot_text, 0.8f));
    const auto lap_labels = drawn_extent(v.ui, lap_line, Drawn::Glyphs);
    ASSERT_GT(ticks.count, 0u) << width;
    ASSERT_GT(title.count, 0u) << width;
    ASSERT_GT(lap_labels.count, 0u) << width;
    EXPECT_GE(hint.bounds.Min.y, ticks.bounds.Max.y) << width;
    EXPECT_GE(hint.bounds.Min.y, lap_labels.bounds.Max.y) << width;
    EXPECT_LT(hint.bounds.Max.x, title.bounds.Min.x) << width;
    EXPECT_GE(hint.bounds.Min.x, kPlotLeft + 8.0f - kGlyphBearing) << width;
    EXPECT_LE(hint.bounds.Max.y, v.body.Max.y + kGlyphBearing) << width;
  }
}

}  // namespace
}  // namespace vexo
