// A 360 camera's files end to end: the two-track cube movie with its projection block and
// telemetry track, and its dual-fisheye proxy beside it, through the probe and the player.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

#include "kelo-video/lib.h"
#include "kelo-video/nv12.h"
#include "testing/temp_dir.h"
#include "testing/v360_oracle.h"
#include "video_player/lrv_proxy.h"
#include "video_player/open_video.h"
#include "video_player/video_player.h"

namespace vexo {
namespace {

namespace kv = kelo::video;
using oracle::video360_fixture;

// Mean absolute luma difference of two pictures of one size.
double luma_difference(const kv::Nv12Frame& a, const kv::Nv12Frame& b) {
  double sum = 0;
  for (std::uint32_t y = 0; y < a.height; ++y) {
    for (std::uint32_t x = 0; x < a.width; ++x) {
      sum += std::abs(kv::nv12_luma_at(a, x, y) - kv::nv12_luma_at(b, x, y));
    }
  }
  return sum / (static_cast<double>(a.width) * a.height);
}

// Steps the player at `t` until `done` holds for the shown frame set, or 20 s.
bool play_until(VideoPlayer& player, double t, const std::function<bool(const FrameSet&)>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < give_up) {
    video_player_update(player, t);
    if (player.current && !player.inflight_seek && done(*player.current)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(Probe360, CubeMovieAndItsProxy) {
  const auto probed = kv::probe_video_file(video360_fixture("eac.360"));
  ASSERT_TRUE(std::holds_alternative<kv::VideoProbe>(probed));
  const auto& probe = std::get<kv::VideoProbe>(probed);
  EXPECT_EQ(probe.video_tracks.size(), 2u);
  EXPECT_EQ(probe.coded_width, 784u);
  EXPECT_EQ(probe.coded_height, 256u);
  EXPECT_NEAR(probe.duration_s, 2.0, 0.05);
  ASSERT_TRUE(probe.eac_layout);
  EXPECT_EQ(probe.eac_layout->side, 256u);
  EXPECT_EQ(probe.eac_layout->step, 256u);
  EXPECT_EQ(probe.eac_layout->start, 8u);
  EXPECT_EQ(probe.eac_layout->frame_width, 784u);

  const auto proxy = kv::probe_video_file(video360_fixture("eac.LRV"));
  ASSERT_TRUE(std::holds_alternative<kv::VideoProbe>(proxy));
  EXPECT_EQ(std::get<kv::VideoProbe>(proxy).video_tracks.size(), 1u);
  EXPECT_FALSE(std::get<kv::VideoProbe>(proxy).eac_layout);
}

class Open360 : public ::testing::TestWithParam<kv::VideoEngine> {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    // GLib's own threads are not built for ThreadSanitizer, which reports them by the score.
    if (GetParam() == kv::VideoEngine::GStreamer) GTEST_SKIP();
#endif
    // The remembered backend goes to a private folder, not the user's.
    ::setenv("LOCALAPPDATA", home_.path().c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("LOCALAPPDATA");
  }
  TempDir home_{"open_360"};
};

TEST_P(Open360, CubeMovieCarriesLayoutTelemetryAndBothTracks) {
  auto opened = open_video_player(
      video360_fixture("eac.360"), 1920, [] {}, GetParam(), 0.0);
  ASSERT_TRUE(opened.ok()) << opened.error();
  VideoPlayer player = std::move(opened).value();
  ASSERT_TRUE(player.eac_layout);
  EXPECT_EQ(player.eac_layout->side, 256u);
  EXPECT_EQ(player.eac_layout->start, 8u);
  EXPECT_EQ(player.layout_scale, 1.0f);
  EXPECT_FALSE(player.proxy_360);

  // Four telemetry samples of 0.5 s, each with one profile of 64 bytes, all 5 + its number.
  ASSERT_EQ(player.timed_entries.size(), 4u);
  for (std::size_t i = 0; i < player.timed_entries.size(); ++i) {
    const auto& e = player.timed_entries[i];
    EXPECT_NEAR(e.time_s, 0.5 * i, 1e-6) << i;
    ASSERT_EQ(e.data.size(), 64u) << i;
    EXPECT_EQ(e.data.front(), 5 + i) << i;
    EXPECT_EQ(e.data.back(), 5 + i) << i;
  }
  // The recorded (0.1, 0.99, 0.05), as 16-bit values over 32767.
  ASSERT_TRUE(player.gravity.valid);
  const double len = std::sqrt(0.1 * 0.1 + 0.99 * 0.99 + 0.05 * 0.05);
  EXPECT_NEAR(player.gravity.mean[0], 0.1 / len, 1e-4);
  EXPECT_NEAR(player.gravity.mean[1], 0.99 / len, 1e-4);
  EXPECT_NEAR(player.gravity.mean[2], 0.05 / len, 1e-4);
  EXPECT_EQ(player.gravity.vectors.size(), 24u);

  ASSERT_TRUE(play_until(player, 0.0, [](const FrameSet& s) {
    return s.frames.size() == 2 && s.frames[1].width > 0;
  })) << decoder_status(player.status).error.value_or("");
  const auto& frames = player.current->frames;
  for (const auto& f : frames) {
    EXPECT_EQ(f.width, 784u);
    EXPECT_EQ(f.height, 256u);
  }
  // The first picture shows the cube frame's rows in track order (the movie's pictures are
  // made from a half-size picture, so they match closely, not exactly).
  const auto still = oracle::read_eac_tracks();
  ASSERT_EQ(still.size(), 2u);
  EXPECT_LT(luma_difference(frames[0], still[0]), 4.0);
  EXPECT_LT(luma_difference(frames[1], still[1]), 4.0);
  EXPECT_GT(luma_difference(frames[0], still[1]), 10.0);

  // Only the first track wanted: later frame sets hold a placeholder for the second.
  set_track_mask(player, true, false);
  ASSERT_TRUE(play_until(player, 1.0, [](const FrameSet& s) {
    return s.frames.size() == 2 && s.frames[1].width == 0 && s.time_s > 0.5;
  })) << decoder_status(player.status).error.value_or("");
  EXPECT_EQ(player.current->frames[0].width, 784u);
  EXPECT_EQ(player.current->frames[1].data.size(), 0u);
}

TEST_P(Open360, ProxyBesideTheMovieOpensAsDualFisheye) {
  const auto proxy = find_lrv_proxy(video360_fixture("eac.360"));
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->filename(), "eac.LRV");

  auto opened = open_video_player(
      *proxy, 1920, [] {}, GetParam(), 0.0);
  ASSERT_TRUE(opened.ok()) << opened.error();
  VideoPlayer player = std::move(opened).value();
  EXPECT_TRUE(player.proxy_360);
  EXPECT_FALSE(player.eac_layout);
  EXPECT_TRUE(player.timed_entries.empty());
  ASSERT_TRUE(play_until(player, 0.0, [](const FrameSet& s) {
    return s.frames.size() == 1 && s.frames[0].width > 0;
  })) << decoder_status(player.status).error.value_or("");
  EXPECT_EQ(player.current->frames[0].width, 512u);
  EXPECT_EQ(player.current->frames[0].height, 256u);
}

INSTANTIATE_TEST_SUITE_P(Engines, Open360,
                         ::testing::Values(kv::VideoEngine::Ffmpeg, kv::VideoEngine::GStreamer));

}  // namespace
}  // namespace vexo
