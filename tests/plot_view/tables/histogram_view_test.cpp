// The histogram view in headless frames: the hint of an empty window, the bars of dropped
// curves stacked or overlaid, the zoomed period or the whole recording, the cursor's bin, and
// the right-click menu with its curve submenus.

#include "plot_view/tables/histogram_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "plot_model/tables/histogram_model.h"
#include "plot_view/common/plot_host.h"
#include "plot_view/plot_testing.h"
#include "plot_view/time_window_fixture.h"
#include "testing/headless_frame.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::IdPart;
constexpr double kHistViewNaN = std::numeric_limits<double>::quiet_NaN();

// Two channels whose first sample is missing, so that a cursor before the recording marks
// nothing: "x1" 0, 0, 1, 2, 3 and "x2" 0, 10, 10, 10, 40, one sample a second.
Dataset hist_view_session() {
  Dataset ds = testing::session_of(5, 1.0,
                                   {{"x1", {kHistViewNaN, 0, 1, 2, 3}},
                                    {"x2", {kHistViewNaN, 10, 10, 10, 40}},
                                    {"x3", testing::ramp(5)}});
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "g"};
  return ds;
}

ImU32 hist_view_u32(CurveColor c, float factor = 1.0f) {
  return fw::to_im_u32(fw::scaled({c.r, c.g, c.b, c.a}, factor));
}

struct HistViewHost : testing::HeadlessFrame {
  Dataset ds = hist_view_session();
  PlotWindow w = new_plot_window(5, "hist", {}, YLayoutLanes{});
  double cursor = -100.0;
  FrameContext ctx;
  void view() override { histogram_plot(w, ctx, ds, cursor); }

  HistViewHost() : HeadlessFrame(testing::HostWindow{.name = "hist_host"}) {
    w.kind = PlotKind::Histogram;
    w.settings.hist.hist_bins = 5;
  }
  void drop(std::size_t channel) { add_dropped_channel(w, ds, channel); }
  CurveColor colour(std::size_t curve) const { return w.curves[curve].color; }
  // The bars of a curve: filled rectangles, six vertices each.
  fw::testing::DrawnExtent bars(std::size_t curve, float factor) {
    return fw::testing::drawn_extent(ui, hist_view_u32(colour(curve), factor),
                                     fw::testing::Drawn::Shapes);
  }
  // A point on an item of a menu level, searched row by row from the top down (the curve
  // submenus at the bottom would open on the way up and take the hover), each row at a few
  // places from the left, where the second of two choices on a row lies further right.
  std::optional<ImVec2> find(std::size_t depth, const std::vector<IdPart>& path) {
    return HeadlessFrame::find(
        depth, path,
        {.from = testing::ItemSearch::From::Top, .insets = {12.0f, 24.0f, 48.0f, 72.0f, 96.0f}});
  }
  bool click(std::size_t depth, const std::vector<IdPart>& path) {
    return click_at(find(depth, path));
  }
};

ImU32 hist_view_text_colour() {
  return ImGui::ColorConvertFloat4ToU32(GImGui->Style.Colors[ImGuiCol_Text]);
}

TEST(HistogramView, EmptyWindowShowsTheHintCentredUntilChannelsAreDropped) {
  HistViewHost h;
  h.ui.frames(2, h.body);
  const auto hint = h.glyphs(hist_view_text_colour());
  ASSERT_GT(hint.count, 0u);
  EXPECT_NEAR(hint.bounds.GetCenter().x, h.area.GetCenter().x, 2.0f);
  EXPECT_NEAR(hint.bounds.GetCenter().y, h.area.GetCenter().y, 3.0f);

  h.drop(0);
  h.drop(1);
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.glyphs(hist_view_text_colour(), hint.bounds).count, 0u);
  ASSERT_EQ(h.w.view_caches.hist_caches.size(), 2u);
  // "x1": 0, 1, 2, 3 fill four bins of five; "x2": 10, 10, 10, 40 two.
  EXPECT_EQ(h.bars(0, 0.85f).count, 4u * 6u);
  EXPECT_EQ(h.bars(1, 0.85f).count, 2u * 6u);
}

// Stacked: curve i in band i of half the height, its tallest bar 18 px below the band's top;
// overlaid: both over the whole plot at half their colour, the second name 15 px lower and
// the tallest bars 15 px lower as well.
TEST(HistogramView, StackedBandsOrOverlaidCurves) {
  HistViewHost h;
  h.drop(0);
  h.drop(1);
  h.ui.frames(2, h.body);
  const float top = h.area.Min.y, half = h.area.GetHeight() * 0.5f;
  EXPECT_NEAR(h.bars(0, 0.85f).bounds.Min.y, top + 18.0f, 0.5f);
  EXPECT_NEAR(h.bars(1, 0.85f).bounds.Min.y, top + half + 18.0f, 0.5f);
  EXPECT_NEAR(h.bars(1, 0.85f).bounds.Max.y, top + 2.0f * half - 16.0f, 0.5f);
  const ImRect stacked_name = h.glyphs(hist_view_u32(h.colour(1))).bounds;

  h.w.settings.hist.hist_overlay = true;
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.bars(0, 0.85f).count, 0u);
  EXPECT_NEAR(h.bars(0, 0.5f).bounds.Min.y, top + 18.0f + 15.0f, 0.5f);
  EXPECT_NEAR(h.bars(1, 0.5f).bounds.Min.y, top + 18.0f + 15.0f, 0.5f);
  const ImRect first = h.glyphs(hist_view_u32(h.colour(0))).bounds;
  const ImRect second = h.glyphs(hist_view_u32(h.colour(1))).bounds;
  EXPECT_NEAR(second.Min.y - first.Min.y, 15.0f, 0.5f);
  // The overlaid name carries the range: "x2   [10 … 40]" is wider than "x2".
  EXPECT_GT(second.GetWidth(), stacked_name.GetWidth() + 40.0f);

  // One curve asked overlaid draws stacked.
  h.w.curves.pop_back();
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.bars(0, 0.85f).count, 4u * 6u);
  EXPECT_EQ(h.bars(0, 0.5f).count, 0u);
}

// Following the zoom counts the period the time windows show, shifted by the curve's shift;
// unchecked, or without a linked period, the whole recording.
TEST(HistogramView, ZoomedPeriodOrWholeRecording) {
  HistViewHost h;
  h.drop(2);  // 0, 1, 2, 3, 4 at 0 … 4 s
  h.ctx.shared_range = XRange{2.0, 3.0};
  h.ui.frames(2, h.body);
  const HistogramCache& cache = h.w.view_caches.hist_caches.at(0);
  EXPECT_EQ(cache.min, 2.0);
  EXPECT_EQ(cache.max, 3.0);
  EXPECT_EQ(h.bars(0, 0.85f).count, 2u * 6u);

  h.w.curves[0].shift_x = 1.0;  // the samples at 1 … 2 s
  h.ui.frame(h.body);
  EXPECT_EQ(h.w.view_caches.hist_caches.at(0).min, 1.0);

  h.w.settings.hist.hist_follow = false;
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.w.view_caches.hist_caches.at(0).min, 0.0);
  EXPECT_EQ(h.w.view_caches.hist_caches.at(0).max, 4.0);
  EXPECT_EQ(h.bars(0, 0.85f).count, 5u * 6u);

  h.w.settings.hist.hist_follow = true;
  h.ctx.shared_range.reset();
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.w.view_caches.hist_caches.at(0).max, 4.0);
  EXPECT_EQ(h.w.view_caches.hist_caches.at(0).period_end, std::numeric_limits<double>::infinity());
}

// The marker of a value equal to the maximum stands in the middle of the last bin; a missing
// value at the cursor marks nothing.
TEST(HistogramView, CursorMarksTheBinOfItsValue) {
  HistViewHost h;
  h.drop(0);
  const ImU32 marker = fw::to_im_u32(fw::current_palette().cursor);
  h.ui.frames(2, h.body);
  EXPECT_EQ(fw::testing::drawn_extent(h.ui, marker, fw::testing::Drawn::Shapes).count, 0u);
  EXPECT_EQ(h.glyphs(marker).count, 0u);

  h.cursor = 4.2;  // the sample at 4 s: 3, the maximum
  h.ui.frames(2, h.body);
  const ImRect line = fw::testing::drawn_extent(h.ui, marker, fw::testing::Drawn::Shapes).bounds;
  const float bin = h.area.GetWidth() / 5.0f;
  EXPECT_NEAR(line.GetCenter().x, h.area.Min.x + 4.5f * bin, 1.0f);
  EXPECT_NEAR(line.Min.y, h.area.Min.y + 18.0f, 1.5f);
  EXPECT_NEAR(line.Max.y, h.area.Max.y - 16.0f, 1.5f);
  // Its share, "25,0 %", sits under the band's top, kept 30 px inside the plot.
  const ImRect label = h.glyphs(marker).bounds;
  EXPECT_GT(label.Min.y, h.area.Min.y + 15.0f);
  EXPECT_LT(label.Max.x, h.area.Max.x - 10.0f);
  EXPECT_NEAR(label.GetCenter().x, std::min(line.GetCenter().x, h.area.Max.x - 30.0f), 2.0f);
}

// In a plot narrower than 60 px the cursor label's limits cross: it is centred on the plot.
TEST(HistogramView, NarrowPlotCentresTheCursorLabel) {
  HistViewHost h;
  h.body = [&h] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({56, 300});
    ImGui::Begin("hist_narrow_host", nullptr, ImGuiWindowFlags_NoDecoration);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    h.area = ImRect(at, {at.x + avail.x, at.y + avail.y});
    histogram_plot(h.w, h.ctx, h.ds, h.cursor);
    ImGui::End();
  };
  h.drop(0);
  h.cursor = 4.0;
  h.ui.frames(2, h.body);
  ASSERT_LT(h.area.GetWidth(), 60.0f);
  const ImU32 marker = fw::to_im_u32(fw::current_palette().cursor);
  const ImRect label = h.glyphs(marker).bounds;
  EXPECT_NEAR(label.GetCenter().x, h.area.GetCenter().x, 1.0f);
}

// The menu opens on a right click only; its rows write the window's settings.
TEST(HistogramMenu, RightClickOpensTheSettingsWhoseRowsSetTheWindow) {
  HistViewHost h;
  h.drop(0);
  h.drop(1);
  h.ui.frames(2, h.body);
  h.ui.click(h.area.GetCenter(), h.body);
  EXPECT_FALSE(h.menu_open());
  h.open_menu();
  ASSERT_TRUE(h.menu_open());
  EXPECT_EQ(GImGui->OpenPopupStack[0].PopupId,
            ImHashStr("hist_settings5", 0, GImGui->OpenPopupStack[0].OpenParentId));

  ASSERT_TRUE(h.click(0, {"secondes"}));
  EXPECT_FALSE(h.w.settings.hist.hist_percent);
  ASSERT_TRUE(h.click(0, {"Superposés"}));
  EXPECT_TRUE(h.w.settings.hist.hist_overlay);
  ASSERT_TRUE(h.click(0, {"Suivre le zoom (période visible)"}));
  EXPECT_FALSE(h.w.settings.hist.hist_follow);
  ASSERT_TRUE(h.click(0, {"%"}));
  EXPECT_TRUE(h.w.settings.hist.hist_percent);
  ASSERT_TRUE(h.click(0, {"Empilés"}));
  EXPECT_FALSE(h.w.settings.hist.hist_overlay);
  EXPECT_TRUE(h.menu_open());  // the rows leave the menu open

  // The bins field, on the row above the unit's, drags one bin per pixel, within 5 … 200.
  const auto unit_row = h.find(0, {"%"});
  ASSERT_TRUE(unit_row);
  const ImGuiID field_id = testing::window_item_id(h.level(0), {"hist_bins"});
  std::optional<ImVec2> field;
  for (float dy = 12.0f; dy <= 32.0f && !field; dy += 5.0f)
    field = testing::point_on_item_rightwards(h.ui, h.body, field_id,
                                              {h.level(0)->Rect().Min.x + 30.0f, unit_row->y - dy},
                                              h.level(0)->Rect().Max.x, 6.0f);
  ASSERT_TRUE(field);
  h.ui.mouse_down(0);
  h.ui.frame(h.body);
  h.ui.mouse_move({field->x + 12.0f, field->y});
  h.ui.frame(h.body);
  h.ui.mouse_up(0);
  h.ui.frame(h.body);
  EXPECT_EQ(h.w.settings.hist.hist_bins, 17u);
}

// A layout's bin count beyond the bounds is used clamped, and shown so.
TEST(HistogramMenu, BinCountsFromALayoutAreClampedWhereUsed) {
  for (const auto& [stored, used] : {std::pair{3u, 5u}, std::pair{500u, 200u}}) {
    HistViewHost h;
    h.drop(2);
    h.w.settings.hist.hist_bins = stored;
    h.ui.frames(2, h.body);
    EXPECT_EQ(h.w.view_caches.hist_caches.at(0).fractions.size(), used);
    EXPECT_EQ(h.w.settings.hist.hist_bins,
              stored);  // the setting itself stays as the layout gave it
  }
}

// "Supprimer" in a curve's submenu removes it and drops every cached histogram; removing the
// last curve leaves the hint.
TEST(HistogramMenu, RemovingCurvesDownToNoneShowsTheHint) {
  HistViewHost h;
  h.drop(0);
  h.drop(1);
  h.ui.frames(2, h.body);
  h.open_menu();
  ASSERT_TRUE(h.enter(0, {0, "###hist_curve"}));
  ASSERT_TRUE(h.click(1, {"Supprimer"}));
  ASSERT_EQ(h.w.curves.size(), 1u);
  EXPECT_EQ(h.w.curves[0].channel, 1u);
  h.ui.frame(h.body);
  ASSERT_EQ(h.w.view_caches.hist_caches.size(), 1u);
  EXPECT_EQ(h.w.view_caches.hist_caches[0].max, 40.0);  // recounted for the curve now first

  if (h.menu_open()) h.ui.click({630, 470}, h.body);  // a click beside the menu closes it
  EXPECT_FALSE(h.menu_open());
  h.open_menu();
  ASSERT_TRUE(h.enter(0, {0, "###hist_curve"}));
  ASSERT_TRUE(h.click(1, {"Supprimer"}));
  EXPECT_TRUE(h.w.curves.empty());
  h.ui.frames(2, h.body);
  const auto hint = h.glyphs(hist_view_text_colour());
  EXPECT_GT(hint.count, 0u);
  EXPECT_NEAR(hint.bounds.GetCenter().x, h.area.GetCenter().x, 2.0f);
}

// The linearization submenu of a curve hands its request to the window.
TEST(HistogramMenu, LinearizationRequestReachesTheWindow) {
  HistViewHost h;
  h.drop(0);
  h.ui.frames(2, h.body);
  h.open_menu();
  ASSERT_TRUE(h.enter(0, {0, "###hist_curve"}));
  ASSERT_TRUE(h.enter(1, {"channel_calibration", "Linéarisation ✔"}));
  ASSERT_TRUE(h.click(2, {"Remettre en brut"}));
  EXPECT_EQ(h.w.pending_calibration, (CalibrationRequest{0, std::nullopt}));
  EXPECT_EQ(h.w.curves.size(), 1u);
}

// Through the window host: a Histogram window without curves shows the hint, and draws the
// bars of the channels it was given.
TEST(HistogramView, DrawnByTheWindowHost) {
  ScopedLang lang(Lang::En);
  testing::TimeWindows t(hist_view_session());
  PlotWindow& w = t.add({}, {20, 20});
  w.kind = PlotKind::Histogram;
  t.frames(2);
  EXPECT_TRUE(w.view_caches.hist_caches.empty());
  add_dropped_channel(w, t.data, 2);
  t.frames(2);
  ASSERT_EQ(w.view_caches.hist_caches.size(), 1u);
  EXPECT_EQ(t.ui.count_vertices(hist_view_u32(w.curves[0].color, 0.85f)) % 6u, 0u);
  EXPECT_GT(t.ui.count_vertices(hist_view_u32(w.curves[0].color, 0.85f)), 0u);
}

}  // namespace
}  // namespace vexo
