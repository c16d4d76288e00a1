#include "video_son/sound_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "base/thread_retirement.h"
#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// No sound card here: the automatic sink falls back to a fake one that still keeps the clock,
// so these pipelines play in real time.
std::filesystem::path sound_clip(const char* name) {
  return std::filesystem::path(VEXO_FIXTURES_DIR) / "sound_playback" / name;
}

using Clock = std::chrono::steady_clock;

// Runs the frame's update every 10 ms, the video time given by `video_time`, until `done`
// holds; false when it did not within `limit` (a bound for GStreamer's threads, not a pause).
bool frames_until(SoundPlayer& player, bool playing, const std::function<double()>& video_time,
                  const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    update_video_sound(player, playing, video_time());
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A picture that plays in real time from `start_s`.
std::function<double()> picture_from(double start_s) {
  const auto t0 = Clock::now();
  return [=] { return start_s + std::chrono::duration<double>(Clock::now() - t0).count(); };
}

bool is_playing(const SoundPlayer& p) {
  const SoundProbe probe = probe_video_sound(p);
  return probe.current == GST_STATE_PLAYING && probe.pending == GST_STATE_VOID_PENDING;
}
bool is_paused(const SoundPlayer& p) {
  const SoundProbe probe = probe_video_sound(p);
  return probe.current == GST_STATE_PAUSED && probe.pending == GST_STATE_VOID_PENDING;
}
double position(const SoundPlayer& p) {
  return probe_video_sound(p).position_s.value_or(-1.0);
}

TEST(SoundPlayer, FollowsThePictureJumpsPausesAndPlaysAgain) {
  auto started = start_sound_pipeline(sound_clip("tone_aac.mp4"));
  ASSERT_TRUE(started) << started.error();
  SoundPlayer& player = *started;

  // The first settled frame seeks to the picture's time and plays.
  auto picture = picture_from(1.0);
  ASSERT_TRUE(frames_until(player, true, picture, [&] { return is_playing(player); }));
  ASSERT_TRUE(frames_until(player, true, picture, [&] { return position(player) >= 1.0; }));
  EXPECT_NEAR(position(player), picture(), 0.25);

  // In step, the sound is left alone and keeps pace with the picture.
  ASSERT_TRUE(frames_until(player, true, picture, [&] { return picture() >= 1.6; }));
  EXPECT_NEAR(position(player), picture(), 0.25);
  EXPECT_FALSE(player.error());

  // The user jumps the picture forward: the sound follows.
  picture = picture_from(4.0);
  ASSERT_TRUE(frames_until(player, true, picture, [&] {
    return is_playing(player) && std::abs(position(player) - picture()) <= 0.25;
  }));

  // At speed 2 the window asks for no sound: it pauses and stays where it was.
  ASSERT_TRUE(frames_until(player, false, picture, [&] { return is_paused(player); }));
  const double paused_at = position(player);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  update_video_sound(player, false, picture());
  EXPECT_NEAR(position(player), paused_at, 0.02);

  // Back at speed 1 the sound plays again; a negative time then seeks it to its start.
  picture = picture_from(paused_at);
  ASSERT_TRUE(frames_until(player, true, picture, [&] { return is_playing(player); }));
  update_video_sound(player, true, -3.0);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!is_playing(player) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(is_playing(player));
  EXPECT_LT(position(player), 0.25);
  EXPECT_FALSE(player.error());
}

TEST(SoundPlayer, KeepsTheBusErrorAndThenDoesNothing) {
  struct Case {
    const char* file;
  } cases[] = {
      {"tone_mp3.mp4"},  // a sound track the AAC chain cannot take
      {"silent.mp4"},    // no sound track at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto started = start_sound_pipeline(sound_clip(c.file));
    ASSERT_TRUE(started) << started.error();
    SoundPlayer& player = *started;
    ASSERT_TRUE(frames_until(
        player, true, [] { return 0.0; }, [&] { return player.error().has_value(); }));
    const std::string kept = *player.error();
    EXPECT_FALSE(kept.empty());
    update_video_sound(player, true, 2.0);
    update_video_sound(player, false, 2.0);
    EXPECT_EQ(player.error(), kept);
    EXPECT_EQ(probe_video_sound(player).current, GST_STATE_NULL);
  }
}

TEST(SoundPlayer, AFileThatCannotBeReadDoesNotStart) {
  ScopedLang lang(Lang::En);
  auto started = start_video_sound(sound_clip("no_such_file.mp4"));
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "sound does not start");
  lang.set(Lang::Fr);
  auto again = start_video_sound(sound_clip("no_such_file.mp4"));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "le son ne démarre pas");
}

// With no sound device (a machine without card or sound server, as here) the automatic sink
// plays on a stand-in that nobody hears: the sound must then not start as if it would.
TEST(SoundPlayer, ASinkThatOpenedNoDeviceIsNoSoundOutput) {
  ScopedLang lang(Lang::En);
  auto pipeline = start_sound_pipeline(sound_clip("tone_aac.mp4"));
  ASSERT_TRUE(pipeline) << pipeline.error();
  const std::optional<std::string> missing = missing_sound_output(*pipeline);
  auto started = start_video_sound(sound_clip("tone_aac.mp4"));
  ASSERT_EQ(static_cast<bool>(started), !missing) << (missing ? *missing : started.error());
  if (!missing) GTEST_SKIP() << "this machine opened a sound device";
  EXPECT_EQ(started.error().rfind("no sound output", 0), 0u) << started.error();
  lang.set(Lang::Fr);
  auto again = start_video_sound(sound_clip("tone_aac.mp4"));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().rfind("aucune sortie son", 0), 0u) << again.error();
}

TEST(SoundPlayer, ReleasingAPlayingPlayerReturnsAtOnceAndEndsItsPipeline) {
  {
    auto started = start_sound_pipeline(sound_clip("tone_aac.mp4"));
    ASSERT_TRUE(started) << started.error();
    SoundPlayer moved = std::move(*started);  // the moved-from player owns nothing
    ASSERT_TRUE(frames_until(moved, true, picture_from(0.0), [&] { return is_playing(moved); }));
    EXPECT_EQ(probe_video_sound(*started).current, GST_STATE_NULL);
  }
  join_retired_threads();  // returns once the pipeline has gone to NULL and been freed
}

}  // namespace
}  // namespace vexo
