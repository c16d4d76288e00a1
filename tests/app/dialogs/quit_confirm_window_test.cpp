// Quitting in whole headless frames: the automatic layout save runs once more when the program
// is told to quit, a separator dragged between tiles changes what it saves, and work that only
// a session file keeps (a gate placed on the map, computed channels) is asked about first:
// saved as a V3D file that the next start opens with its laps, dropped on request, or kept
// with the program open.
#include "app/dialogs/quit_confirm_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "VexoFramework/tiling/tile_im_rect.h"
#include "app/frame_lookup_support.h"
#include "app/restart_home_support.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "data/v3d_writer.h"
#include "session/comparison/comparison_rebuild.h"
#include "session/install/session_install.h"
#include "session/layout/layout_capture.h"
#include "session/layout/layout_file.h"
#include "testing/scoped_env_var.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using fw::testing::HeadlessUi;
using fw::testing::ScriptedFileDialogs;

std::string quit_file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const GateConfig kGate{{45.1, 7.2}, {45.2, 7.3}};

class QuitTest : public testing::RestartHome {
 protected:
  void click(AppState& s, std::string_view label) {
    ui_.click(testing::text_centre(ui_, label), [&] { app_update(s); });
  }
  // A gate drawn on the map, handed over by the map's request as a click there does.
  void place_gate(AppState& s) {
    s.view.map_state.emplace();
    s.view.map_state->placed_gate = kGate;
    run(s);
    ASSERT_EQ(s.analysis.lap_config.gate, kGate);
  }
};

TEST_F(QuitTest, NothingUnsavedQuitsAtOnceAndAGateOnTheMapIsAskedAbout) {
  AppState s = start(sample_.string());
  run(s, 2);
  EXPECT_TRUE(quit_requested(s));
  EXPECT_FALSE(s.dialogs.quit_dialog.open);

  place_gate(s);
  EXPECT_FALSE(quit_requested(s));
  run(s, 2);  // a window that fits its contents shows from its second frame
  EXPECT_FALSE(testing::text_rects(ui_, "« run.v3d » a des changements").empty());
  EXPECT_FALSE(testing::text_rects(ui_, "Quitter sans sauver").empty());
  click(s, "Annuler");
  EXPECT_FALSE(s.dialogs.quit_dialog.open);
  EXPECT_FALSE(ui_.fw().close_requested());
  EXPECT_FALSE(quit_requested(s));  // still unsaved: asked again
}

TEST_F(QuitTest, AComputedChannelIsUnsavedWorkToo) {
  AppState s = start(sample_.string());
  run(s);
  ASSERT_TRUE(quit_requested(s));
  set_computed_channel(*s.loaded.session, "altitude", Samples(s.loaded.session->time.size(), 250.0),
                       {}, "");
  EXPECT_FALSE(quit_requested(s));
}

// The distance and deltas a comparison computes by itself arrive after opening: they ask
// nothing, while a channel the user added before them still does.
TEST_F(QuitTest, ChannelsTheProgramComputesByItselfAreNoUnsavedWork) {
  AppState s = start(sample_.string());
  run(s);
  ASSERT_TRUE(quit_requested(s));
  const std::size_t n = s.loaded.session->time.size();
  const auto deltas = [&] {
    ComparisonChannels c;
    c.with_deltas = true;
    const Samples& time = s.loaded.session->time;
    const std::vector<double> times(time.begin(), time.end());
    c.sessions.push_back({std::nullopt, RebuiltChannel{times, std::vector<double>(n, 1.0)},
                          RebuiltChannel{times, std::vector<double>(n, 0.1)}, std::nullopt});
    return c;
  };
  install_comparison_channels(s.loaded, s.compare, deltas());
  testing::apply_channel_step(s);
  ASSERT_TRUE(find_channel(*s.loaded.session, "delta_t"));
  EXPECT_TRUE(quit_requested(s));
  set_computed_channel(*s.loaded.session, "altitude", Samples(n, 250.0), {}, "");
  install_comparison_channels(s.loaded, s.compare, deltas());
  testing::apply_channel_step(s);
  EXPECT_FALSE(quit_requested(s));
}

TEST_F(QuitTest, SavingWritesTheGateAndTheNextStartOpensTheSavedFileWithIt) {
  const fs::path saved = home_.path() / "run-gate.v3d";
  {
    AppState s = start(sample_.string());
    run(s, 2);
    place_gate(s);
    ASSERT_FALSE(quit_requested(s));
    run(s, 2);
    dialogs_->answer(saved);
    click(s, "Sauver fichier");
    // The dialog proposes the session's own file, in its folder, whatever the working folder.
    ASSERT_EQ(dialogs_->asked().size(), 1u);
    EXPECT_EQ(dialogs_->asked()[0].folder, sample_.parent_path());
    EXPECT_EQ(dialogs_->asked()[0].default_name, "run.v3d");
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_TRUE(ui_.fw().close_requested());
    EXPECT_FALSE(s.dialogs.quit_dialog.open);
    EXPECT_TRUE(quit_requested(s));
  }
  AppState again = start(std::nullopt);
  ASSERT_TRUE(again.loaded.session);
  EXPECT_EQ(again.loaded.session->source, saved.string());
  EXPECT_EQ(again.analysis.lap_config.gate, kGate);
  EXPECT_TRUE(quit_requested(again));
}

TEST_F(QuitTest, AGateSavedInTheFileWinsOverTheLibraryCircuitsFinishLine) {
  // The track lies inside a library circuit whose finish line is elsewhere.
  const fs::path file = home_.path() / "track.v3d";
  ASSERT_TRUE(write_v3d_file(file, testing::small_session(200, {"gps_lat", "gps_lng"}),
                             LapConfig{.gate = kGate}, {}));
  AppState s = start(std::nullopt);
  s.analysis.circuits.circuits.push_back(
      Circuit{.name = "Anneau", .bbox = {0, 500, 0, 500}, .finish = Seg{{1, 1}, {2, 2}}});
  open_path(s.opening, s.analysis.aliases, file);
  testing::finish_opening(s);
  ASSERT_TRUE(s.loaded.session);
  EXPECT_EQ(s.analysis.lap_config.gate, kGate);
  EXPECT_TRUE(quit_requested(s));
}

TEST_F(QuitTest, ACancelledSaveKeepsTheQuestionAndQuitWithoutSavingCloses) {
  AppState s = start(sample_.string());
  run(s, 2);
  place_gate(s);
  ASSERT_FALSE(quit_requested(s));
  run(s, 2);  // a window that fits its contents shows from its second frame
  dialogs_->cancel();
  click(s, "Sauver fichier");
  EXPECT_TRUE(s.dialogs.quit_dialog.open);
  EXPECT_FALSE(ui_.fw().close_requested());
  click(s, "Quitter sans sauver");
  EXPECT_TRUE(ui_.fw().close_requested());
  EXPECT_TRUE(quit_requested(s));
  // Nothing was written into the session file.
  AppState again = start(sample_.string());
  EXPECT_FALSE(again.analysis.lap_config.gate);
}

TEST_F(QuitTest, TheLayoutChangeADragHeldBackIsWrittenWhenQuitting) {
  AppState s = start(sample_.string());
  run(s, 2);
  ui_.mouse_move({5, 790});
  ui_.mouse_down(0);
  run(s);
  s.view.tabs[0].name = "Avant";
  run(s);
  s.view.tabs[0].name = "Dernier";
  run(s);
  ASSERT_EQ(quit_file_text(auto_file()).find("Dernier"), std::string::npos);
  EXPECT_TRUE(quit_requested(s));
  EXPECT_NE(quit_file_text(auto_file()).find("Dernier"), std::string::npos);
  ui_.mouse_up(0);
}

TEST_F(QuitTest, ASeparatorDraggedBetweenTilesChangesTheSavedRectangles) {
  AppState s = start(sample_.string());
  for (std::size_t i = 0; i < 2; ++i) {
    PlotWindow w = testing::window_of_channels(*s.loaded.session, {i});
    w.id = s.view.next_window_id++;
    s.view.windows.push_back(std::move(w));
  }
  ASSERT_EQ(s.view.arrangement, WindowArrangement::Tiles);
  run(s, 3);
  const LayoutConfig before = capture_layout(s);
  ASSERT_EQ(before.tabs.at(0).windows.size(), 2u);
  ASSERT_TRUE(before.tabs[0].windows[0].rect);
  const StoredRect a = *before.tabs[0].windows[0].rect;
  const StoredRect b = *before.tabs[0].windows[1].rect;
  ASSERT_LT(a[0] + a[2], b[0]);  // side by side, the first on the left

  const fw::TileTree& tree = *s.view.tabs[0].tile_tree;
  const ImRect area = fw::im_rect(tree.rects.at(*tree.root));
  const float gap_x = area.Min.x + (a[0] + a[2]) * area.GetWidth() + 1;
  const float y = area.Min.y + (a[1] + a[3] / 2) * area.GetHeight();
  ui_.mouse_move({gap_x, y});
  run(s);
  ui_.mouse_down(0);
  run(s);
  for (int step = 1; step <= 4; ++step) {
    ui_.mouse_move({gap_x + 30.0f * step, y});
    run(s);
  }
  ui_.mouse_up(0);
  run(s);

  const LayoutConfig after = capture_layout(s);
  const StoredRect a2 = *after.tabs[0].windows[0].rect;
  const StoredRect b2 = *after.tabs[0].windows[1].rect;
  EXPECT_NEAR(a2[2] - a[2], 120.0f / area.GetWidth(), 0.01f);
  EXPECT_NEAR(b2[0] - b[0], 120.0f / area.GetWidth(), 0.01f);
  EXPECT_TRUE(quit_requested(s));
  const auto written = read_layout_file(auto_file());
  ASSERT_TRUE(written);
  EXPECT_EQ(written->tabs.at(0).windows.at(0).rect, a2);

  // The next start puts the separator back where it was dragged.
  AppState again = start(sample_.string());
  run(again, 3);
  const LayoutConfig restored = capture_layout(again);
  ASSERT_EQ(restored.tabs.at(0).windows.size(), 2u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR((*restored.tabs[0].windows[0].rect)[i], a2[i], 0.002f) << i;
    EXPECT_NEAR((*restored.tabs[0].windows[1].rect)[i], b2[i], 0.002f) << i;
  }
}

}  // namespace
}  // namespace vexo
