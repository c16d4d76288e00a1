// A calibration edit on a channel that a formula reads reaches the formula channel and every
// curve of both channels in every tab at once; several edits of one frame give one
// recomputation; a large session is recomputed on a worker whose stale answers are dropped.
#include "session/computed_channels/formula_refresh.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

#include "app/shell_test_support.h"
#include "session/channel_panel/calibration_requests.h"
#include "session/channel_panel/channel_changes.h"
#include "session/shell/channel_change_targets.h"
#include "session/view/tabs.h"
#include "testing/samples_compare.h"

namespace vexo {
namespace {

// Session a = i, b = 2i over n samples, and the formula channel f = a * 2 + b * 0.
AppState fr_state(std::size_t n) {
  AppState state;
  state.loaded.session = testing::small_session(n, {"a", "b"});
  Channel f;
  f.name = "f";
  f.formula = "a * 2 + b * 0";
  f.is_virtual = true;
  state.loaded.session->channels.push_back(std::move(f));
  return state;
}

// The frames until the worker answers: the answer collected, then installed by the step.
void fr_wait(AppState& state) {
  while (state.jobs.formula_recompute.current) {
    if (auto answer = poll_formula_recompute(state.jobs.formula_recompute)) {
      apply_channel_changes(channel_change_targets(state),
                            ChannelChanges{{InstallFormulaValues{std::move(*answer)}}});
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

TEST(FormulaRefresh, CalibrationEditReachesTheFormulaAndItsCurvesInEveryTab) {
  AppState state = fr_state(10);
  recompute_formulas_and_refresh(state.loaded, state.compare, state.view,
                                 state.jobs.formula_recompute, state.status);
  EXPECT_EQ(state.loaded.session->channels[2].values.back(), 18.0);
  const Dataset& ds = *state.loaded.session;
  state.view.windows.push_back(testing::window_of_channels(ds, {0, 2}));
  state.view.tabs.push_back(new_panel_tab("live"));
  PanelTab parked = new_panel_tab("parked");
  parked.windows.push_back(testing::window_of_channels(ds, {1, 2}, 2));
  state.view.tabs.push_back(std::move(parked));
  const std::uint64_t b_version = state.view.tabs[1].windows[0].curves[0].data_version;

  state.view.windows[0].pending_calibration = CalibrationRequest{0, ChannelCal{10.0, 1.0, "bar"}};
  apply_channel_changes(channel_change_targets(state),
                        take_window_calibration_edits(state.view.windows));
  EXPECT_FALSE(state.view.windows[0].pending_calibration);
  EXPECT_EQ(state.loaded.session->channels[2].values.back(), 182.0);  // (10 × 9 + 1) × 2
  EXPECT_EQ(state.view.windows[0].curves[0].full_max, 91.0);
  EXPECT_EQ(state.view.windows[0].curves[1].full_max, 182.0);
  const PlotWindow& other = state.view.tabs[1].windows[0];
  EXPECT_EQ(other.curves[1].full_max, 182.0);
  EXPECT_EQ(other.xy_x_curves[0].full_max, 182.0);
  EXPECT_EQ(other.curves[0].data_version, b_version);  // a channel no formula changed
}

TEST(FormulaRefresh, EditsOfOneFrameRecomputeOnce) {
  AppState state = fr_state(10);
  const std::uint64_t before = state.jobs.formula_recompute.generation;
  apply_channel_changes(
      channel_change_targets(state),
      ChannelChanges{{ChannelEdit{ChannelCal{2.0, 0.0, ""}, 0, std::nullopt},
                      ChannelEdit{ChannelCal{3.0, 0.0, ""}, 1, std::nullopt},
                      ChannelEdit{CalibrationUnchanged{}, 0, Filter{FilterNone{}}}}});
  EXPECT_EQ(state.jobs.formula_recompute.generation, before + 1);
  EXPECT_EQ(state.loaded.session->channels[2].values.back(), 36.0);  // 9 × 2 × 2
}

TEST(FormulaRefresh, LargeSessionRecomputesOnAWorkerAndDropsStaleAnswers) {
  constexpr std::size_t kFrN = 600'000;  // above the inline limit with its two sources
  AppState state = fr_state(kFrN);
  ASSERT_GE(formula_input_samples(*state.loaded.session), kInlineFormulaSamples);
  state.view.windows.push_back(testing::window_of_channels(*state.loaded.session, {2}));

  // A newer change while the worker runs makes its answer stale: nothing is installed.
  recompute_formulas_and_refresh(state.loaded, state.compare, state.view,
                                 state.jobs.formula_recompute, state.status);
  ASSERT_TRUE(state.jobs.formula_recompute.current);
  EXPECT_TRUE(state.loaded.session->channels[2].values.empty());  // not before a later frame
  ++state.jobs.formula_recompute.generation;
  fr_wait(state);
  EXPECT_TRUE(state.loaded.session->channels[2].values.empty());

  // A superseded worker is left to stop off the frame; only the last change's answer is
  // installed, with the curve refreshed.
  state.loaded.session->channels[0].cal = ChannelCal{3.0, 0.0, ""};
  recompute_formulas_and_refresh(state.loaded, state.compare, state.view,
                                 state.jobs.formula_recompute, state.status, {0});
  state.loaded.session->channels[0].cal = ChannelCal{5.0, 0.0, ""};
  recompute_formulas_and_refresh(state.loaded, state.compare, state.view,
                                 state.jobs.formula_recompute, state.status, {0});
  EXPECT_TRUE(state.jobs.formula_recompute.current);
  fr_wait(state);
  const auto& f = state.loaded.session->channels[2].values;
  ASSERT_EQ(f.size(), kFrN);
  EXPECT_EQ(f.back(), static_cast<double>(kFrN - 1) * 10.0);
  EXPECT_EQ(state.view.windows[0].curves[0].full_max, static_cast<double>(kFrN - 1) * 10.0);

  // A formula channel renamed while its worker ran is not overwritten by the old answer.
  recompute_formulas_and_refresh(state.loaded, state.compare, state.view,
                                 state.jobs.formula_recompute, state.status);
  state.loaded.session->channels[2].name = "renamed";
  state.loaded.session->channels[2].values.assign(3, 1.0);
  fr_wait(state);
  EXPECT_EQ(state.loaded.session->channels[2].values, (std::vector<double>{1.0, 1.0, 1.0}));
}

}  // namespace
}  // namespace vexo
