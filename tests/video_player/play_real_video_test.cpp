// A real clip through the whole road: the opening, the decoding thread, an engine, and the
// player's steps on the real clock, as the video window will drive them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "kelo-video/nv12.h"
#include "testing/temp_dir.h"
#include "video_player/open_video.h"
#include "video_player/video_player.h"

namespace vexo {
namespace {

const std::string kClips = VEXO_FIXTURES_DIR "/video_clips/";

// The frame number burnt into the top rows of every test clip.
int burnt_number(const kelo::video::Nv12Frame& f) {
  int n = 0;
  for (int bit = 0; bit < 16; ++bit) {
    if (kelo::video::nv12_luma_at(f, 16 * bit + 8, 8) > 128) n |= 1 << bit;
  }
  return n;
}

// Steps the player at `t` until a frame set of the current generation is shown, or 20 s.
bool play_until_shown(VideoPlayer& player, double t, int want_number) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < give_up) {
    video_player_update(player, t);
    if (player.current && !player.inflight_seek && !player.current->frames.empty() &&
        std::abs(burnt_number(player.current->frames[0]) - want_number) <= 1) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class PlayRealVideo : public ::testing::TestWithParam<kelo::video::VideoEngine> {
 protected:
  // The remembered backend goes to a private folder, not the user's.
  void SetUp() override { ::setenv("LOCALAPPDATA", home_.path().c_str(), 1); }
  void TearDown() override { ::unsetenv("LOCALAPPDATA"); }
  TempDir home_{"play_real_video"};
};

TEST_P(PlayRealVideo, OpensAtItsStartFollowsASeekAndSaysWhichBackendDecodes) {
#if defined(__SANITIZE_THREAD__)
  // GLib's own threads are not built for ThreadSanitizer, which reports them by the score.
  if (GetParam() == kelo::video::VideoEngine::GStreamer) GTEST_SKIP();
#endif
  auto opened = open_video_player(kClips + "h264.mp4", 1920, [] {}, GetParam(), 2.0);
  ASSERT_TRUE(opened.ok()) << opened.error();
  VideoPlayer player = std::move(opened).value();
  EXPECT_EQ(player.duration_s, 3.0);

  ASSERT_TRUE(play_until_shown(player, 2.0, 60)) << decoder_status(player.status).error.value_or("");
  const auto& first = player.current->frames[0];
  EXPECT_EQ(first.width, 320u);
  EXPECT_EQ(first.height, 240u);
  EXPECT_NEAR(first.time_s, 2.0, 0.5 / 30);

  // Back before the shown picture while paused: the decoder restarts there.
  const std::uint64_t generation = player.generation;
  ASSERT_TRUE(play_until_shown(player, 0.5, 15));
  EXPECT_GT(player.generation, generation);

  const auto status = decoder_status(player.status);
  EXPECT_TRUE(status.decoding);
  EXPECT_FALSE(status.error);
  // No hardware decoder here: the processor backend of the chosen engine is the one working.
  EXPECT_EQ(status.backend_label, GetParam() == kelo::video::VideoEngine::Ffmpeg
                                      ? "processeur"
                                      : "GStreamer \xC2\xB7 processeur");
}

// A time at or past the end, as a compared lap beyond the recording asks: the last frame
// (89 of the 3 s clip), where a decoder started at the end would decode nothing.
TEST_P(PlayRealVideo, ATimePastTheEndShowsTheLastFrame) {
#if defined(__SANITIZE_THREAD__)
  if (GetParam() == kelo::video::VideoEngine::GStreamer) GTEST_SKIP();
#endif
  for (const double t : {3.0, 40.0}) {
    SCOPED_TRACE(t);
    auto opened = open_video_player(kClips + "h264.mp4", 1920, [] {}, GetParam(), t);
    ASSERT_TRUE(opened.ok()) << opened.error();
    VideoPlayer player = std::move(opened).value();
    EXPECT_TRUE(play_until_shown(player, t, 89))
        << decoder_status(player.status).error.value_or("no frame");
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, PlayRealVideo,
                         ::testing::Values(kelo::video::VideoEngine::Ffmpeg,
                                           kelo::video::VideoEngine::GStreamer));

}  // namespace
}  // namespace vexo
