// The fusion from the user's side, frame by frame in the running program: the Channels menu's
// row opens the dock on a session with GPS and accelerometers, the compute button fills the
// channel list and the plots with the mode's channels, another mode replaces them, and closing
// the dock keeps them.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "VexoFramework/testing/headless.h"
#include "app/commands/command_run.h"
#include "app/frame_lookup_support.h"
#include "app/shell/app_update.h"
#include "app/shell_test_support.h"
#include "data/v3d_writer.h"
#include "testing/scoped_lang.h"
#include "tools/sample_session.h"

namespace vexo {
namespace {

std::size_t fused_count(const Dataset& ds) {
  return static_cast<std::size_t>(std::count_if(
      ds.channels.begin(), ds.channels.end(),
      [](const Channel& ch) { return ch.is_virtual && ch.name.starts_with("fused_"); }));
}

TEST(FusionSession, ComputedChannelsReachTheListAndPlotsAndOutliveTheDock) {
  ScopedLang lang(Lang::Fr);
  testing::TempHome home;
  const SampleSession sample = make_sample_session();
  const auto path = home.path() / "sample.v3d";
  ASSERT_TRUE(write_v3d_file(path, sample.dataset, sample.laps, {}));
  fw::testing::HeadlessUi ui;
  AppState s = testing::started_app(path.string());
  ASSERT_TRUE(s.loaded.session && s.analysis.fusion);
  ASSERT_EQ(s.analysis.fusion->mode, FusionMode::MonoAntenna);
  const auto frame = [&] { app_update(s); };
  ui.frames(3, frame);

  run_command(s, CommandId::Fusion);
  s.analysis.fusion_dock.step = 2;
  ui.frames(3, frame);
  ui.click(testing::text_centre(ui, "Calculer la fusion"), frame);
  ui.frames(2, frame);
  EXPECT_EQ(fused_count(*s.loaded.session), 14u);
  s.channel_list.channel_search = "beta";
  ui.frames(2, frame);
  EXPECT_FALSE(testing::text_rects(ui, "fused_beta").empty());  // in the channel list
  const auto lat = find_channel_exact(*s.loaded.session, "fused_lat");
  ASSERT_TRUE(lat);
  const Samples& lats = s.loaded.session->channels[*lat].values;
  EXPECT_TRUE(std::any_of(lats.begin(), lats.end(), [](double v) { return std::isfinite(v); }));

  // A plot of the roll, then the orientation mode: its three channels replace the fourteen,
  // and the plot follows the new roll.
  const auto roll = find_channel_exact(*s.loaded.session, "fused_roll");
  ASSERT_TRUE(roll);
  s.view.windows.push_back(testing::window_of_channels(*s.loaded.session, {*roll}));
  s.analysis.fusion->mode = FusionMode::Orientation;
  s.analysis.fusion_dock.run_requested = true;
  ui.frames(2, frame);
  EXPECT_EQ(fused_count(*s.loaded.session), 3u);
  EXPECT_FALSE(find_channel_exact(*s.loaded.session, "fused_lat"));
  ASSERT_EQ(s.view.windows.back().curves.size(), 1u);
  EXPECT_EQ(s.loaded.session->channels[s.view.windows.back().curves[0].channel].name, "fused_roll");

  s.analysis.fusion_dock.open = false;
  ui.frames(2, frame);
  EXPECT_EQ(ui.window_rect("fusion_dock").GetWidth(), 0.0f);
  EXPECT_EQ(fused_count(*s.loaded.session), 3u);
}

}  // namespace
}  // namespace vexo
