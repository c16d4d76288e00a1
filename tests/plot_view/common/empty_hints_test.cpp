// The hints of the plot kinds while no channel is chosen, in headless frames: in a wide pane
// each keeps to one line; in a narrow one, one longer than the pane wraps onto lines that
// stay inside it, centred on it, in both languages.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "VexoFramework/testing/drawn_shapes.h"
#include "base/staged_copy.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/instruments/bars_view.h"
#include "plot_view/instruments/gg_view.h"
#include "plot_view/instruments/value_view.h"
#include "plot_view/plot_testing.h"
#include "plot_view/reports/trend_view.h"
#include "plot_view/spectra/psd_view.h"
#include "plot_view/spectra/rainfall_view.h"
#include "plot_view/tables/histogram_view.h"
#include "plot_view/tables/table_view.h"
#include "plot_view/views3d/xyz_view.h"
#include "testing/headless_frame.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

struct HintCase {
  const char* kind;
  std::function<void(PlotWindow&, const FrameContext&, const Dataset&)> view;
};

struct HintHost : testing::HeadlessFrame {
  HintHost(const HintCase& shown, float width)
      : HeadlessFrame(testing::HostWindow{.name = "hint_host", .size = ImVec2{width, 300}},
                      std::nullopt),
        shown(shown) {}
  void view() override { shown.view(w, ctx, ds); }
  const HintCase& shown;
  PlotWindow w = new_plot_window(3, "empty", {}, YLayoutOverlay{});
  FrameContext ctx;
  Dataset ds = testing::session_of(101, 0.1, {{"speed", testing::ramp(101)}});
};

// Every glyph of the last frame; the hint is all an empty view draws.
ImRect eh_all_glyphs(HintHost& h) {
  ImRect all{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const ImU32 colour : fw::testing::glyph_colors(h.ui, {0, 0, 1280, 800}))
    all.Add(h.glyphs(colour).bounds);
  return all;
}

TEST(EmptyHints, WrapInsideAPaneAThirdOfTheWindowWide) {
  CopyBudget copies;
  const std::vector<HintCase> cases{
      {"table", [](auto& w, auto& ctx, auto& ds) { table_plot(w, ctx, ds); }},
      {"trend", [](auto& w, auto& ctx, auto& ds) { trend_plot(w, ctx, ds); }},
      {"histogram", [](auto& w, auto& ctx, auto& ds) { histogram_plot(w, ctx, ds, 0.0); }},
      {"psd", [&copies](auto& w, auto& ctx, auto& ds) { psd_plot(w, ctx, ds, copies); }},
      {"rainfall", [&copies](auto& w, auto& ctx, auto& ds) { rainfall_plot(w, ctx, ds, copies); }},
      {"gg", [](auto& w, auto& ctx, auto& ds) { gg_plot(w, ctx, ds, 0.0); }},
      {"bars", [](auto& w, auto& ctx, auto& ds) { bars_plot(w, ctx, ds, 0.0); }},
      {"value", [](auto& w, auto& ctx, auto& ds) { value_plot(w, ctx, ds, 0.0); }},
      {"xyz", [](auto& w, auto& ctx, auto& ds) { xyz_plot(w, ctx, ds); }},
  };
  for (const HintCase& c : cases) {
    for (const Lang lang : {Lang::Fr, Lang::En}) {
      ScopedLang scoped(lang);
      float one_line = 0.0f;
      for (const float width : {1200.0f, 260.0f}) {
        HintHost h(c, width);
        h.ui.frames(2, h.body);
        const ImRect hint = eh_all_glyphs(h);
        ASSERT_GT(hint.GetWidth(), 0.0f) << c.kind;
        EXPECT_GE(hint.Min.x, h.area.Min.x) << c.kind << " " << width;
        EXPECT_LE(hint.Max.x, h.area.Max.x) << c.kind << " " << width;
        EXPECT_NEAR(hint.GetCenter().x, h.area.GetCenter().x, 8.0f) << c.kind << " " << width;
        const bool wrapped = hint.GetHeight() > 1.5f * ImGui::GetFontSize();
        if (one_line == 0.0f) {
          EXPECT_FALSE(wrapped) << c.kind;
          one_line = hint.GetWidth();
        } else {
          // Wider than the pane less its margins: on two lines at least.
          EXPECT_EQ(wrapped, one_line > h.area.GetWidth() - 16.0f) << c.kind;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vexo
