// A real clip through the window's update: the opening thread, the program's opener, the
// decoding thread and the player, on the real clock.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "testing/temp_dir.h"
#include "video_decode/ffmpeg_discovery.h"
#include "video_model/video_window_update.h"
#include "video_model/window_rig.h"

namespace vexo {
namespace {

const std::string kClips = VEXO_FIXTURES_DIR "/video_clips/";

// The frame number burnt into the top rows of every test clip, read from the RGBA picture:
// block i lit when bit i is set.
int burnt_number(const RgbaImage& image) {
  int n = 0;
  for (int bit = 0; bit < 16; ++bit) {
    const std::size_t px = (8 * std::size_t{image.width} + 16 * bit + 8) * 4;
    if (image.pixels[px + 1] > 128) n |= 1 << bit;
  }
  return n;
}

class RealVideoWindow : public ::testing::Test {
 protected:
  // The remembered backend goes to a private folder, not the user's.
  void SetUp() override {
    ::setenv("LOCALAPPDATA", home_.path().c_str(), 1);
    set_video_engine(kelo::video::VideoEngine::Ffmpeg);
  }
  void TearDown() override {
    set_video_engine(engine_before_);
    ::unsetenv("LOCALAPPDATA");
  }
  TempDir home_{"real_video_window"};
  kelo::video::VideoEngine engine_before_ = video_engine_from_env();
};

TEST_F(RealVideoWindow, APausedCursorShowsTheFrameOfItsVideoTime) {
  // The clip: 90 frames at 30 fps. Its clock starts 1 s before the session's, and it is
  // shifted 0.5 s more: a cursor at c shows the video at c + 1.5.
  const Dataset session = testing::session_until(120.0, 1000.0);
  VideoWindow window = new_video_window(VideoSource{kClips + "h264.mp4", 999.0, 0.5, false});
  // Each frame asked a little before or after its instant, every step back far enough for
  // the player to seek: the picture is the frame of round(video time × 30) either way.
  const struct {
    int frame;
    double off;
  } asks[] = {{84, -0.4}, {69, -0.05}, {45, 0.4}, {19, 0.1}, {9, -0.3}};
  for (const auto& [frame, off] : asks) {
    const double video_s = (frame + off) / 30.0;
    const double asked = video_s - 1.5;
    SCOPED_TRACE(frame);
    double cursor = asked;
    bool settled = false;
    int seen = -1;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!settled && std::chrono::steady_clock::now() < give_up) {
      (void)update_video_window(window, VideoUpdateInputs{session, VideoClock::now(), [] {}},
                                cursor);
      // The first picture once the seek to the time asked has answered.
      const VideoPlayer* player = window.player ? &*window.player : nullptr;
      if (player && player->current && !player->inflight_seek && !player->pending_seek &&
          current_frame_rgba_into(player->current->frames, window.rgba_scratch)) {
        seen = burnt_number(window.rgba_scratch);
        settled = true;
      }
      if (!settled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(window.open_error) << *window.open_error;
    ASSERT_TRUE(settled);
    EXPECT_EQ(seen, frame);
    EXPECT_EQ(std::lround(video_s * 30.0), frame);
    EXPECT_NEAR(window.clock_s, video_s, 1e-9);
    EXPECT_EQ(cursor, asked);  // paused: the video never moves the cursor
    EXPECT_EQ(window.duration_s, 3.0);
    EXPECT_EQ(window.opens, 1u);
  }
}

}  // namespace
}  // namespace vexo
