// A camera recording attached while the merge window's merge is under way joins the list
// behind the entries being merged: the merge takes only its own and leaves the recording in
// the list for the next one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "VexoFramework/testing/headless.h"
#include "app/frame_lookup_support.h"
#include "app/merge/merge_files_step.h"
#include "app/shell_test_support.h"
#include "session/video/video_attach.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

TEST(AttachDuringMerge, TheRecordingWaitsForTheNextMerge) {
  ScopedLang lang(Lang::Fr);
  testing::TempHome home;
  AppState s;
  fw::testing::HeadlessUi ui;
  s.loaded.session = testing::small_session(30, {"speed"}, "/logs/base run.csv");
  s.dialogs.merge.entries.push_back(
      MergeEntry{.dataset = testing::small_session(10, {"g"}, "/cam/a.csv"),
                 .name = "a",
                 .file_name = "a.csv"});
  s.dialogs.merge.open = true;
  const auto body = [&] { testing::merge_frame(s); };
  ui.frames(3, body);
  // The button, not the window's title above it; the frame after the click starts the worker.
  const std::vector<ImRect> found = testing::text_rects(ui, "Fusionner");
  ASSERT_GE(found.size(), 2u);
  ui.click(found.back().GetCenter(), body);
  ui.frame(body);
  ASSERT_TRUE(s.jobs.merge && s.jobs.merge->job);

  TelemetryImport camera;
  camera.dataset = testing::small_session(10, {"gps_speed_kmh"}, "/cam/clip.mp4");
  attach_session_video(s, std::move(camera), "clip.mp4");
  ASSERT_EQ(s.dialogs.merge.entries.size(), 2u);

  for (int i = 0; i < 2000 && s.jobs.merge; ++i) {
    ui.frame(body);
    if (s.jobs.merge) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(s.jobs.merge);
  ASSERT_TRUE(s.loaded.session);
  EXPECT_TRUE(find_channel_exact(*s.loaded.session, "a:g"));
  EXPECT_FALSE(find_channel_exact(*s.loaded.session, "clip:gps_speed_kmh"));
  ASSERT_EQ(s.dialogs.merge.entries.size(), 1u);
  EXPECT_EQ(s.dialogs.merge.entries[0].name, "clip");
  EXPECT_EQ(s.dialogs.merge.entries[0].file_name, "clip.mp4");
}

}  // namespace
}  // namespace vexo
