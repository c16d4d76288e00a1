#include "session/curves/curve_binding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell_test_support.h"
#include "plot_model/common/plot_window.h"
#include "session/channel_panel/curve_remap.h"

namespace vexo {
namespace {

TEST(CurveBinding, RebindKeepsSurvivingCurvesWithTheirNewIndices) {
  Dataset before = testing::small_session(5, {"A", "B", "C"});
  std::vector<PlotWindow> windows(1);
  for (std::size_t c = 0; c < 3; ++c) windows[0].curves.push_back(new_plot_curve(c, {}, before));
  const auto names = collect_window_channel_names(windows, before);
  Dataset after = testing::small_session(5, {"Z", "C", "A"});
  rebind_window_curves(after, windows, names);
  ASSERT_EQ(windows[0].curves.size(), 2u);
  EXPECT_EQ(windows[0].curves[0].channel, 2u);  // A
  EXPECT_EQ(windows[0].curves[1].channel, 1u);  // C
}

// A curve restored from a layout onto a file without its channel waits under the name through
// every change of the channel table (an alias edit rebinds by name, a computed-channel edit
// remaps by position), and takes the channel once one of that name appears.
TEST(CurveBinding, AbsentCurvesWaitThroughTableChangesAndTakeTheirChannelWhenItComes) {
  Dataset before = testing::small_session(5, {"A", "B"});
  std::vector<PlotWindow> windows(1);
  windows[0].curves = {new_plot_curve(0, {}, before), testing::waiting_curve("rpm"),
                       testing::waiting_curve("gear")};
  windows[0].xy_x_curves = {testing::waiting_curve("speed")};
  const auto names = collect_window_channel_names(windows, before);
  EXPECT_EQ(names[0].curves, (std::vector<std::string>{"A", "rpm", "gear"}));
  Dataset after = testing::small_session(5, {"gear", "A"});
  rebind_window_curves(after, windows, names);
  ASSERT_EQ(windows[0].curves.size(), 3u);
  EXPECT_EQ(windows[0].curves[0].channel, 1u);
  EXPECT_EQ(windows[0].curves[1].absent_channel, "rpm");
  EXPECT_EQ(windows[0].curves[1].channel, kAbsentChannel);
  EXPECT_FALSE(windows[0].curves[2].absent_channel);
  EXPECT_EQ(windows[0].curves[2].channel, 0u);
  ASSERT_EQ(windows[0].xy_x_curves.size(), 1u);
  EXPECT_EQ(windows[0].xy_x_curves[0].absent_channel, "speed");

  AppState state;
  state.view.windows = std::move(windows);
  EXPECT_TRUE(remap_all_curves(state.view, {"gear", "A"}, {"A", "speed"}));
  const PlotWindow& w = state.view.windows[0];
  ASSERT_EQ(w.curves.size(), 2u);  // gear went with its channel; rpm waits on
  EXPECT_EQ(w.curves[0].channel, 0u);
  EXPECT_EQ(w.curves[1].absent_channel, "rpm");
  ASSERT_EQ(w.xy_x_curves.size(), 1u);
  EXPECT_FALSE(w.xy_x_curves[0].absent_channel);
  EXPECT_EQ(w.xy_x_curves[0].channel, 1u);
}

}  // namespace
}  // namespace vexo
