// The main window in French, headless, with a session, its laps, the comparison panel, a
// time window and a numeric table on screen: no number drawn anywhere reads with a decimal
// point.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/frame_lookup_support.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "data/v3d_writer.h"
#include "session/comparison/comparison.h"
#include "session/laps/laps.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// Every "digit.digit" drawn in the last frame.
std::vector<std::string> decimal_points_drawn(const fw::testing::HeadlessUi& ui) {
  std::vector<std::string> found;
  for (char a = '0'; a <= '9'; ++a) {
    for (char b = '0'; b <= '9'; ++b) {
      const std::string text{a, '.', b};
      if (!testing::text_rects(ui, text).empty()) found.push_back(text);
    }
  }
  return found;
}

TEST(FrenchNumbers, NoDrawnNumberReadsWithADecimalPoint) {
  ScopedLang lang(Lang::Fr);
  testing::TempHome home;
  const auto path = home.path() / "sample.v3d";
  ASSERT_TRUE(write_v3d_file(path, testing::small_session(200, {"speed", "rpm"}), LapConfig{}, {}));
  AppState s = new_app_state(path.string(), std::make_unique<fw::testing::ScriptedFileDialogs>());
  testing::finish_opening(s);
  ASSERT_TRUE(s.loaded.session);
  s.dialogs.about.open = false;
  s.analysis.lap_config.manual = {5.0, 12.5};
  recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
  s.compare.compare_mode = true;
  toggle_compared_entry(s.compare, CompareMain{}, 0);
  toggle_compared_entry(s.compare, CompareMain{}, 1);
  s.compare.compared_entries[1].time_offset = -1.25;
  s.loaded.cursor_time = 7.35;

  PlotWindow time = testing::window_of_channels(*s.loaded.session, {0, 1});
  time.placement = PlotWindowPlacement{{240.0f, 60.0f}, true, {520.0f, 300.0f}};
  PlotWindow table = testing::window_of_channels(*s.loaded.session, {0, 1});
  table.id = 2;
  table.kind = PlotKind::Table;
  table.placement = PlotWindowPlacement{{240.0f, 380.0f}, true, {520.0f, 300.0f}};
  s.view.windows = {std::move(time), std::move(table)};
  s.view.next_window_id = 3;

  fw::testing::HeadlessUi ui;
  ui.frames(3, [&] { app_update(s); });
  ASSERT_FALSE(testing::text_rects(ui, "7,350").empty()) << "the cursor time is not on screen";
  EXPECT_EQ(decimal_points_drawn(ui), std::vector<std::string>{});
}

// A session whose clock reads 1 234 567 s: the table's time column widens to the longest time
// instead of cutting its last digits, and its values column starts past it.
TEST(FrenchNumbers, TableTimeColumnHoldsTheLongestTime) {
  ScopedLang lang(Lang::Fr);
  testing::TempHome home;
  AppState s = new_app_state(std::nullopt, std::make_unique<fw::testing::ScriptedFileDialogs>());
  s.dialogs.about.open = false;
  Dataset ds = testing::small_session(200, {"speed"});
  for (double& t : ds.time) t += 1234567.0;
  s.loaded.session = std::move(ds);
  s.loaded.cursor_time = 1234567.0;
  PlotWindow table = testing::window_of_channels(*s.loaded.session, {0});
  table.kind = PlotKind::Table;
  table.settings.table.table_hz = 1000.0;
  s.view.windows = {std::move(table)};
  s.view.next_window_id = 2;

  fw::testing::HeadlessUi ui;
  ui.frames(3, [&] { app_update(s); });
  const std::vector<ImRect> time = testing::text_rects(ui, "1234567,000");
  ASSERT_FALSE(time.empty());
  const std::vector<ImRect> value = testing::text_rects(ui, "0,000");
  bool value_on_row = false;
  for (const ImRect& v : value) {
    if (std::abs(v.GetCenter().y - time[0].GetCenter().y) > 2.0f || v.Min.x <= time[0].Min.x)
      continue;
    value_on_row = true;
    EXPECT_GT(v.Min.x, time[0].Max.x);
  }
  EXPECT_TRUE(value_on_row);
}

}  // namespace
}  // namespace vexo
