/*
 * Steps a video window frame by frame and checks when its sound is started, paused, released or
 * given up. SoundRig swaps the window's sound starter for one that notes the file asked for and
 * runs a real GStreamer pipeline on a fixture clip. Each step may start or drop window.sound, or
 * set window.sound_error, which blocks further starts until it is cleared. Pipeline states change
 * on GStreamer's own threads, so tests that depend on them step repeatedly in real time until the
 * state is reached.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testing/scoped_lang.h"
#include "testing/skip_gstreamer_under_tsan.h"
#include "testing/temp_dir.h"
#include "video_model/transport_rules.h"
#include "video_model/video_window_update.h"
#include "video_model/window_rig.h"
#include "video_son/sound_player.h"

namespace vexo {
namespace {

using testing::WindowRig;

std::filesystem::path sound_clip(const char* name) {
  return std::filesystem::path(VEXO_FIXTURES_DIR) / "sound_playback" / name;
}

// Records the files asked for; starts the real pipeline on `file`, or fails with `failure`.
struct SoundStarts {
  // One entry per attempt, failed ones included, so its size tells whether a start was retried.
  std::vector<std::filesystem::path> asked;
  // Played whatever path was asked for, so the window's own video need not exist.
  std::filesystem::path file = sound_clip("tone_aac.mp4");
  std::optional<std::string> failure;
};

// The starter shares the record with the test and reads it at each call, so `file` and `failure`
// may be changed between two frames.
SoundStarter starter(std::shared_ptr<SoundStarts> starts) {
  return [starts](const std::filesystem::path& path) -> Result<SoundPlayer> {
    starts->asked.push_back(path);
    if (starts->failure) return Err(*starts->failure);
    return start_sound_pipeline(starts->file);
  };
}

struct SoundRig : WindowRig {
  // Initialised before the constructor body runs, which hands it to the starter.
  std::shared_ptr<SoundStarts> starts = std::make_shared<SoundStarts>();
  SoundRig() {
    start_sound = starter(starts);
    window.sound_on = true;
  }

  // Steps frames 10 ms apart until `done`; a bound for GStreamer's threads.
  template <typename Done>
  bool steps_until(double& now_s, Done done) {
    // At most 500 steps, about five seconds of real time. now_s moves along with the sleeps and
    // keeps the time of the successful step, so the caller can go on from it.
    for (int i = 0; i < 500; ++i) {
      step(now_s);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      now_s += 0.01;
    }
    return false;
  }
};

// Each case starts from a running sound and takes away one condition; the next frame must release
// the player.
TEST(VideoWindowSound, RunsOnlyWhileWantedAndIsReleasedOtherwise) {
  VEXO_SKIP_GSTREAMER_UNDER_TSAN();
  struct Case {
    const char* name;
    bool sound_on;
    bool has_place;
    bool has_views;
  } cases[] = {
      {"sound off", false, false, true},
      {"compared laps", true, true, true},
      {"no views", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SoundRig rig;
    rig.step(0.0);
    ASSERT_TRUE(rig.window.sound);
    rig.window.sound_on = c.sound_on;
    if (c.has_place) rig.window.places.emplace_back().source.path = "/videos/other.mp4";
    if (!c.has_views) rig.window.views.clear();
    rig.step(0.1);
    EXPECT_FALSE(rig.window.sound);
    // A further frame must not start it again, hence the single entry in `asked`. A release is no
    // failure either, so no error is set.
    rig.step(0.2);
    EXPECT_FALSE(rig.window.sound);
    EXPECT_EQ(rig.starts->asked.size(), 1U);
    EXPECT_FALSE(rig.window.sound_error);
  }
}

TEST(VideoWindowSound, PlaysTheCameraFileNeverItsProxy) {
  VEXO_SKIP_GSTREAMER_UNDER_TSAN();
  const TempDir dir("vexo-video-sound-proxy");
  SoundRig rig;
  rig.window = new_video_window(VideoSource{dir / "run.360", std::nullopt, 0.0, true}, rig.t0);
  // The constructor switched the sound on in the window just replaced, so it has to be done again
  // here.
  rig.window.sound_on = true;
  rig.window.settings.lane_detail = LaneDetail::Light;
  // Given as a search already answered; neither file exists in the temporary directory.
  rig.window.lrv_path = LrvSearch(std::optional<std::filesystem::path>(dir / "run.LRV"));
  rig.open_at(0.0);
  ASSERT_EQ(rig.openings->calls().size(), 1U);
  EXPECT_EQ(rig.openings->calls()[0].path, dir / "run.LRV");
  ASSERT_EQ(rig.starts->asked.size(), 1U);
  EXPECT_EQ(rig.starts->asked[0], dir / "run.360");
}

TEST(VideoWindowSound, AStartFailureIsKeptAndNotTriedAgainUntilCleared) {
  VEXO_SKIP_GSTREAMER_UNDER_TSAN();
  SoundRig rig;
  rig.starts->failure = "le son ne démarre pas";
  // The first frame tries and fails; the second finds the error in place and does not ask again.
  rig.step(0.0);
  rig.step(0.1);
  EXPECT_EQ(rig.window.sound_error, "le son ne démarre pas");
  EXPECT_FALSE(rig.window.sound);
  EXPECT_EQ(rig.starts->asked.size(), 1U);

  // The sound button clears the failure: the next frame tries again.
  rig.starts->failure.reset();
  rig.window.sound_error.reset();
  rig.step(0.2);
  EXPECT_TRUE(rig.window.sound);
  EXPECT_EQ(rig.starts->asked.size(), 2U);
}

// Under Xvfb the sound button said "Son activé" while nothing could be heard.
TEST(VideoWindowSound, NoSoundDeviceShowsTheSoundUnavailable) {
  VEXO_SKIP_GSTREAMER_UNDER_TSAN();
  ScopedLang lang(Lang::Fr);
  // A plain rig, because its starter must go through start_video_sound, which SoundRig's starter
  // bypasses.
  WindowRig rig;
  rig.start_sound = [](const std::filesystem::path&) {
    return start_video_sound(sound_clip("tone_aac.mp4"));
  };
  rig.window.sound_on = true;
  rig.step(0.0);
  // Starts the same clip directly to learn whether this machine has a sound output. If it has one,
  // the case cannot be shown here and the test is skipped.
  auto probe = start_sound_pipeline(sound_clip("tone_aac.mp4"));
  ASSERT_TRUE(probe) << probe.error();
  if (!missing_sound_output(*probe)) GTEST_SKIP() << "this machine opened a sound device";
  ASSERT_TRUE(rig.window.sound_error);
  EXPECT_FALSE(rig.window.sound);
  // rfind from position 0 is a "starts with" test; what follows the reason is left open.
  EXPECT_EQ(sound_button_text(rig.window).rfind("Son indisponible : aucune sortie son", 0), 0u)
      << sound_button_text(rig.window);
}

TEST(VideoWindowSound, ABusErrorBecomesTheSoundErrorAndReleasesThePipeline) {
  VEXO_SKIP_GSTREAMER_UNDER_TSAN();
  SoundRig rig;
  rig.starts->file = sound_clip("tone_mp3.mp4");
  double now_s = 0.0;
  // The error may arrive several frames after the start, so one step would not be enough.
  ASSERT_TRUE(rig.steps_until(now_s, [&] { return rig.window.sound_error.has_value(); }));
  EXPECT_FALSE(rig.window.sound_error->empty());
  EXPECT_FALSE(rig.window.sound);
  rig.step(now_s + 0.1);
  EXPECT_EQ(rig.starts->asked.size(), 1U);
}

TEST(VideoWindowSound, PlaysAtNormalSpeedAndPausesAtAnyOther) {
  VEXO_SKIP_GSTREAMER_UNDER_TSAN();
  SoundRig rig;
  rig.open_at(0.0);
  rig.cursor = 1.0;
  rig.window.playing = true;
  // Having the wanted state is not enough: a change still pending would mean that the pipeline is
  // on its way elsewhere.
  const auto state_is = [&](GstState want) {
    const SoundProbe probe = probe_video_sound(*rig.window.sound);
    return probe.current == want && probe.pending == GST_STATE_VOID_PENDING;
  };
  double now_s = 0.0;
  ASSERT_TRUE(rig.steps_until(now_s, [&] { return state_is(GST_STATE_PLAYING); }));
  // A position not yet known counts as out of step; the drift is limited both ways, ahead and
  // behind.
  const auto in_step = [&] {
    const auto position = probe_video_sound(*rig.window.sound).position_s;
    return position && std::abs(*position - rig.window.clock_s) <= kSoundMaxDriftS;
  };
  ASSERT_TRUE(rig.steps_until(now_s, in_step));

  // At twice the speed the sound pauses while the clock runs on. Back at 1.0 it must therefore
  // both play and catch up with the clock, which is why the two conditions are checked together.
  rig.window.rate = 2.0;
  ASSERT_TRUE(rig.steps_until(now_s, [&] { return state_is(GST_STATE_PAUSED); }));
  rig.window.rate = 1.0;
  ASSERT_TRUE(rig.steps_until(now_s, [&] { return state_is(GST_STATE_PLAYING) && in_step(); }));
  rig.window.playing = false;
  ASSERT_TRUE(rig.steps_until(now_s, [&] { return state_is(GST_STATE_PAUSED); }));
  EXPECT_FALSE(rig.window.sound_error);
}

}  // namespace
}  // namespace vexo
