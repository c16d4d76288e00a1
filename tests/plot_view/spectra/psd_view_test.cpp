// The PSD view in headless frames: the hint of an empty window, the lines of dropped curves
// (a long one once its worker has answered), the legend of hidden and failing curves, and the
// right-click menu's FFT length, window, dB or linear, follow and curve removal.

#include "plot_view/spectra/psd_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "plot_model/spectra/psd_model.h"
#include "plot_view/common/plot_host.h"
#include "plot_view/plot_testing.h"
#include "testing/headless_frame.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::IdPart;

// "short": 20 s at 100 Hz; "long": 300,000 samples at 1 kHz on its own time base (a worker
// computes it); "lone": a single sample, whose rate cannot be told.
Dataset psd_view_session() {
  std::vector<double> wave(2000);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = std::sin(0.7 * static_cast<double>(i));
  Dataset ds = testing::session_of(2000, 0.01, {{"short", wave}});
  Channel lone;
  lone.name = "lone";
  lone.values = {1.0};
  lone.time = Samples{0.5};
  ds.channels.push_back(lone);
  Channel long_channel;
  long_channel.name = "long";
  long_channel.time = to_samples(testing::ramp(300'000, 0.001));
  long_channel.values.resize(300'000);
  for (std::size_t i = 0; i < long_channel.values.size(); ++i)
    long_channel.values[i] = std::cos(0.05 * static_cast<double>(i));
  ds.channels.push_back(std::move(long_channel));
  return ds;
}

ImU32 psd_view_u32(CurveColor c) {
  return IM_COL32(c.r, c.g, c.b, c.a);
}

struct PsdViewHost : testing::HeadlessFrame {
  Dataset ds = psd_view_session();
  PlotWindow w = new_plot_window(9, "psd", {}, YLayoutLanes{});
  FrameContext ctx;
  void view() override {
    CopyBudget frame;
    psd_plot(w, ctx, ds, frame);
  }

  PsdViewHost() : HeadlessFrame(testing::HostWindow{.name = "psd_host"}) { w.kind = PlotKind::Psd; }
  void drop(std::size_t channel) { add_dropped_channel(w, ds, channel); }
  // Frames until every worker of the window has answered, then one to draw the answers.
  void settle() {
    ui.frame(body);
    wait_psd_jobs(w.view_caches.psd_caches);
    ui.frames(2, body);
  }
  std::vector<PsdCache>& caches() { return w.view_caches.psd_caches; }
  fw::testing::DrawnExtent line(std::size_t curve) {
    return fw::testing::drawn_extent(ui, psd_view_u32(w.curves[curve].color),
                                     fw::testing::Drawn::Shapes);
  }
  fw::testing::DrawnExtent legend(std::size_t curve) {
    return fw::testing::drawn_extent(ui, psd_view_u32(w.curves[curve].color),
                                     fw::testing::Drawn::Glyphs);
  }
  // Searched row by row from the top, at a few places from the left (the second of two
  // choices on a row lies further right).
  bool click(std::size_t depth, const std::vector<IdPart>& path) {
    return HeadlessFrame::click(depth, path,
                                {.from = testing::ItemSearch::From::Top,
                                 .insets = {12.0f, 24.0f, 48.0f, 72.0f, 96.0f},
                                 .close_deeper = true});
  }
};

TEST(PsdView, EmptyWindowShowsOnlyTheHintAndNoMenu) {
  PsdViewHost h;
  h.ui.frames(2, h.body);
  const ImU32 text = ImGui::ColorConvertFloat4ToU32(GImGui->Style.Colors[ImGuiCol_Text]);
  const auto hint = fw::testing::drawn_extent(h.ui, text, fw::testing::Drawn::Glyphs);
  ASSERT_GT(hint.count, 0u);
  EXPECT_NEAR(hint.bounds.GetCenter().x, h.area.GetCenter().x, 2.0f);
  EXPECT_NEAR(hint.bounds.GetCenter().y, h.area.GetCenter().y, 3.0f);
  h.open_menu();
  EXPECT_FALSE(h.menu_open());
  EXPECT_TRUE(h.caches().empty());
}

TEST(PsdView, CurvesAreDrawnOnceComputedAndHiddenOrFailingOnesKeepTheirLegend) {
  PsdViewHost h;
  h.drop(0);
  h.drop(2);
  h.ui.frame(h.body);
  ASSERT_EQ(h.caches().size(), 2u);
  // The short series is computed in the frame; the long one by a worker, drawn once it answers.
  EXPECT_GT(h.line(0).count, 0u);
  EXPECT_TRUE(psd_computing(h.caches()[1]));
  EXPECT_EQ(h.line(1).count, 0u);
  EXPECT_GT(h.legend(1).count, 0u);
  h.settle();
  ASSERT_FALSE(h.caches()[1].frequencies.empty());
  EXPECT_GT(h.line(1).count, 0u);
  // Legends one under the other, 15 px apart, from 56 px right of the plot's left edge.
  const ImRect first = h.legend(0).bounds;
  const ImRect second = h.legend(1).bounds;
  EXPECT_NEAR(second.Min.y - first.Min.y, 15.0f, 1.0f);
  EXPECT_NEAR(first.Min.x, second.Min.x, 1.0f);

  // Hidden: no line, the legend stays; nothing recomputed.
  const std::uint64_t generation = h.caches()[0].job.generation;
  h.w.curves[0].hidden = true;
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.line(0).count, 0u);
  EXPECT_GT(h.legend(0).count, 0u);
  EXPECT_EQ(h.caches()[0].job.generation, generation);

  // A curve whose rate cannot be told: no line, and its legend says why.
  h.drop(1);
  h.ui.frames(2, h.body);
  ASSERT_EQ(h.caches().size(), 3u);
  EXPECT_TRUE(psd_failed(h.caches()[2]));
  EXPECT_EQ(h.line(2).count, 0u);
  EXPECT_EQ(psd_legend_text("lone", h.caches()[2]), "lone — série trop courte / cadence inconnue");
  EXPECT_GT(h.legend(2).bounds.GetWidth(), 4.0f * h.legend(0).bounds.GetWidth());
}

TEST(PsdView, FollowsTheLinkedPeriodOnlyWhenAsked) {
  PsdViewHost h;
  h.drop(0);
  h.ctx.shared_range = XRange{5.0, 15.0};
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.caches()[0].period_start, 5.0);
  EXPECT_EQ(h.caches()[0].period_end, 15.0);
  h.w.settings.psd.psd_follow = false;
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.caches()[0].period_start, -std::numeric_limits<double>::infinity());
  // A layout's FFT length beyond the bounds is used clamped; the setting stays as given.
  h.w.settings.psd.psd_nfft = 100000;
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.caches()[0].fft_length, 16384u);
  EXPECT_EQ(h.w.settings.psd.psd_nfft, 100000u);
  EXPECT_TRUE(h.caches()[0].frequencies.empty());  // 2000 samples are fewer than 16384
}

TEST(PsdMenu, RowsSetTheWindowAndDbLinearDoesNotRecompute) {
  PsdViewHost h;
  h.drop(0);
  h.ui.frames(2, h.body);
  h.ui.click(h.area.GetCenter(), h.body);
  EXPECT_FALSE(h.menu_open());
  h.open_menu();
  ASSERT_TRUE(h.menu_open());
  EXPECT_EQ(GImGui->OpenPopupStack[0].PopupId,
            ImHashStr("psd9_menu", 0, GImGui->OpenPopupStack[0].OpenParentId));

  std::uint64_t generation = h.caches()[0].job.generation;
  ASSERT_TRUE(h.click(0, {"linéaire"}));
  EXPECT_FALSE(h.w.settings.psd.psd_db);
  ASSERT_TRUE(h.click(0, {"dB"}));
  EXPECT_TRUE(h.w.settings.psd.psd_db);
  EXPECT_EQ(h.caches()[0].job.generation, generation);
  ASSERT_TRUE(h.click(0, {"Suivre le zoom (période visible)"}));
  EXPECT_FALSE(h.w.settings.psd.psd_follow);
  EXPECT_TRUE(h.menu_open());

  ASSERT_TRUE(h.enter(0, {"###psd_fft"}));
  ASSERT_TRUE(h.click(1, {"512"}));
  EXPECT_EQ(h.w.settings.psd.psd_nfft, 512u);
  EXPECT_FALSE(h.menu_open());  // a choice closes the menu
  h.ui.frame(h.body);
  EXPECT_EQ(h.caches()[0].fft_length, 512u);
  EXPECT_EQ(h.caches()[0].frequencies.size(), 256u);

  h.open_menu();
  ASSERT_TRUE(h.enter(0, {"###psd_window"}));
  ASSERT_TRUE(h.click(1, {"Rectangulaire"}));
  EXPECT_EQ(h.w.settings.psd.psd_window, PsdWindow::Rect);
  EXPECT_FALSE(h.menu_open());
  h.ui.frame(h.body);
  EXPECT_EQ(h.caches()[0].window, PsdWindow::Rect);
  EXPECT_NE(h.caches()[0].job.generation, generation);
}

TEST(PsdMenu, RemovingACurveClearsEveryEntry) {
  PsdViewHost h;
  h.drop(0);
  h.drop(1);
  h.ui.frames(2, h.body);
  ASSERT_EQ(h.caches().size(), 2u);
  h.open_menu();
  ASSERT_TRUE(h.enter(0, {0, "###psd_curve"}));
  ASSERT_TRUE(h.click(1, {"Supprimer"}));
  ASSERT_EQ(h.w.curves.size(), 1u);
  EXPECT_EQ(h.w.curves[0].channel, 1u);
  // The remaining curve's entry was dropped too and is computed afresh.
  ASSERT_EQ(h.caches().size(), 1u);
  EXPECT_EQ(h.caches()[0].channel, 1u);
  EXPECT_EQ(h.caches()[0].job.generation, 1u);

  if (h.menu_open()) h.ui.click({630, 470}, h.body);
  h.open_menu();
  ASSERT_TRUE(h.enter(0, {0, "###psd_curve"}));
  ASSERT_TRUE(h.click(1, {"Supprimer"}));
  EXPECT_TRUE(h.w.curves.empty());
  h.ui.frames(2, h.body);
  EXPECT_TRUE(h.caches().empty());
}

TEST(PsdMenu, LinearizationRequestReachesTheWindow) {
  PsdViewHost h;
  h.ds.channels[0].cal = ChannelCal{1.0, 0.0, "g"};
  h.drop(0);
  h.ui.frames(2, h.body);
  h.open_menu();
  ASSERT_TRUE(h.enter(0, {0, "###psd_curve"}));
  ASSERT_TRUE(h.enter(1, {"channel_calibration", "Linéarisation ✔"}));
  ASSERT_TRUE(h.click(2, {"Remettre en brut"}));
  EXPECT_EQ(h.w.pending_calibration, (CalibrationRequest{0, std::nullopt}));
}

}  // namespace
}  // namespace vexo
