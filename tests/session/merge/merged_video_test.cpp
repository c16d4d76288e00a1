// A camera's video follows its telemetry into the merge: however the merge places the
// telemetry (a manual offset, the UTC clocks, a clock shifted in the merge window), the
// session's video window shows, at any merged instant, the picture recorded with the camera
// sample found there. A window showing another video is left alone.
#include "session/merge/merged_video.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/shell_test_support.h"
#include "data/video_telemetry.h"
#include "session/merge/merge_dialog_model.h"
#include "video_model/video_clocks.h"

namespace vexo {
namespace {

constexpr double kT = 1683849600.0;  // 12/05/2023 00:00:00 UTC

TEST(MergedVideo, ThePictureStaysOnTheTelemetryItWasRecordedWith) {
  struct Case {
    const char* what;
    std::optional<double> session_epoch;
    std::optional<double> camera_epoch;  // the video's clock too, as the import gives it
    double own_offset_s;                 // the video's time at the telemetry's zero
    double entry_offset_s;               // set in the merge window
    double shift_h;                      // the merge window's clock correction
  } cases[] = {
      {"no clock, moved by hand", std::nullopt, std::nullopt, 0.0, 2.5, 0.0},
      {"no clock, a VBOX video's own offset", std::nullopt, std::nullopt, 1.25, -4.0, 0.0},
      {"only the session has a clock", kT, std::nullopt, 0.0, 2.5, 0.0},
      {"both clocks, the offset unused", kT, kT + 30.0, 0.0, 2.5, 0.0},
      {"the camera's clock earliest", kT, kT - 100.0, 0.5, 0.0, 0.0},
      {"the camera's clock corrected by -2 h", kT, kT + 7230.0, 0.0, 0.0, -2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset session = testing::small_session(600, {"speed"}, "/logs/base.csv");
    session.epoch_utc = c.session_epoch;
    TelemetryImport camera;
    camera.dataset = testing::small_session(100, {"gps_speed_kmh"}, "/cam/run.vbo");
    camera.dataset.epoch_utc = c.camera_epoch;
    camera.video = VideoSource{
        .path = "/cam/run_0001.mp4", .epoch_utc = c.camera_epoch, .offset_s = c.own_offset_s};
    std::optional<VideoWindow> window = new_video_window(*camera.video);
    std::vector<MergeEntry> entries;
    entries.push_back(MergeEntry{.dataset = camera.dataset,
                                 .name = "run",
                                 .file_name = "run.vbo",
                                 .offset_s = c.entry_offset_s,
                                 .video = entry_video(camera.dataset, camera.video)});
    if (c.shift_h != 0) shift_entry_clock(entries[0], c.shift_h);

    std::vector<MergeSource> sources{MergeSource{std::move(session), "base", 0.0}};
    append_entry_copies(sources, entries);
    auto merged = merge_sources(sources);
    ASSERT_TRUE(merged);
    const std::optional<MergedVideo> video = merged_video(entries, *merged);
    ASSERT_TRUE(video);
    follow_merged_video(window, *video);

    // The camera sample at 3 s of its own time, wherever the merge put it.
    const double camera_t = 3.0;
    const double merged_t = camera_t + merged->placements.at(1).offset_s;
    EXPECT_NEAR(video_time_of(*window, merged->dataset, merged_t), camera_t + c.own_offset_s, 1e-6);
  }
}

TEST(MergedVideo, AWindowShowingAnotherVideoOrNoneIsLeftAlone) {
  const MergedVideo merged{.video = {.path = "/cam/run_0001.mp4", .at_zero_s = 0.0},
                           .placed_at_s = 2.5};
  std::optional<VideoWindow> other =
      new_video_window(VideoSource{.path = "/cam/other.mp4", .offset_s = 1.0});
  follow_merged_video(other, merged);
  EXPECT_EQ(other->offset_s, 1.0);
  std::optional<VideoWindow> none;
  follow_merged_video(none, merged);
  EXPECT_FALSE(none);
  // An entry without a video moves no window.
  const std::vector<MergeEntry> entries(1);
  MergedSession session;
  session.placements = {{"base", 0.0}, {"run", 2.5}};
  EXPECT_FALSE(merged_video(entries, session));
}

}  // namespace
}  // namespace vexo
