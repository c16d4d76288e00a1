// The coefficients window of the X/Y view: its list, its message without fits, the copy to
// the clipboard and its close button.

#include "plot_view/xy/xy_fit_window.h"

#include <gtest/gtest.h>

#include <functional>

#include "VexoFramework/testing/headless.h"
#include "plot_model/xy/xy_fit.h"
#include "plot_view/plot_testing.h"
#include "testing/headless_frame.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// The window opens on its own, at (40, 40).
struct XyFitWindowHost : testing::HeadlessFrame {
  Dataset ds = testing::session_of(3, 1.0, {{"rpm", {1, 2, 3}}, {"speed", {4, 5, 6}}});
  PlotWindow w = new_plot_window(4, "xy", {}, YLayoutLanes{});
  void view() override {
    ImGui::SetNextWindowPos({40, 40}, ImGuiCond_Always);
    best_fit_window(w, ds);
  }

  XyFitWindowHost() : HeadlessFrame(std::nullopt) {
    // Gives speed its unit, which the copied lines show in brackets after the name.
    ds.channels[1].cal = ChannelCal{1.0, 0.0, "km/h"};
    w.kind = PlotKind::Xy;
    w.fit_window_open = true;
    // Curve 0 is rpm; curves 1 and 2 both draw speed, so their copied lines share a name and
    // differ only in degree and formula.
    for (std::size_t c : {0u, 1u, 1u}) w.curves.push_back(new_plot_curve(c, {}, ds));
  }
  // The 4 at the end is the id passed to new_plot_window; the two must change together.
  ImGuiWindow* window() const { return testing::active_window_with("###xy_fit_wnd4"); }
  std::optional<ImVec2> copy_button() { return find_in(window(), {"Copier"}, {.insets = {16.0f}}); }
};

TEST(XyFitWindow, WithoutAFitOnlyTheMessageAndNoCopy) {
  XyFitWindowHost h;
  h.w.curves[1].best_fit = 2;  // asked for, but not (yet) fitted
  h.ui.frames(2, h.body);
  ASSERT_TRUE(h.window());
  EXPECT_GE(h.window()->Rect().GetWidth(), 459.0f);
  EXPECT_FALSE(h.copy_button());
}

TEST(XyFitWindow, CopyPutsOneLinePerFittedCurveOnTheClipboard) {
  XyFitWindowHost h;
  // Coefficients run from the constant term upwards: {1, 0, -0.5} reads −0.5·x^2 + 1, and the zero
  // x term is left out of the text.
  h.w.curves[1].fit_coeffs = std::vector<double>{1.0, 0.0, -0.5};
  h.w.curves[1].fit_degree = 2;
  h.w.curves[2].fit_coeffs = std::vector<double>{1.0, 2.0};
  // Two coefficients with degree 0: the degree column repeats this field, while the formula still
  // shows its x term.
  h.w.curves[2].fit_degree = 0;
  // Emptied first so that text left on the clipboard earlier cannot satisfy the comparison.
  ImGui::SetClipboardText("");
  h.ui.frames(2, h.body);
  const auto at = h.copy_button();
  ASSERT_TRUE(at);
  h.ui.click(*at, h.body);
  h.ui.frame(h.body);
  // Curve 0 has no coefficients and so adds no line; the numbers use a decimal comma.
  EXPECT_EQ(std::string(ImGui::GetClipboardText()),
            "speed [km/h]\t2\ty = −5,000000e-1·x^2 +1,000000e0\n"
            "speed [km/h]\t0\ty = +2,000000e0·x +1,000000e0\n");
  EXPECT_TRUE(h.w.fit_window_open);
}

TEST(XyFitWindow, TheCloseButtonClearsTheFlag) {
  XyFitWindowHost h;
  h.ui.frames(2, h.body);
  ImGuiWindow* win = h.window();
  ASSERT_TRUE(win);
  const ImGuiID close = testing::window_item_id(win, {"#CLOSE"});
  const ImRect title = win->TitleBarRect();
  // The search starts 40 pixels left of the title bar's right edge, at mid-height.
  const auto at = testing::point_on_item_rightwards(
      h.ui, h.body, close, {title.Max.x - 40, title.GetCenter().y}, title.Max.x, 2.0f);
  ASSERT_TRUE(at);
  h.ui.click(*at, h.body);
  h.ui.frame(h.body);
  EXPECT_FALSE(h.w.fit_window_open);
  // With the flag cleared, the next frame no longer shows the window.
  EXPECT_FALSE(h.window());
}

}  // namespace
}  // namespace vexo
