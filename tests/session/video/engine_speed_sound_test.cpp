// The estimate from end to end on a real file: the frames decode the video's sound, track
// its firing frequency and write "RPM_VIDEO"; a 100 Hz sawtooth reads 3000 tr/min on four
// cylinders wherever a whole FFT window fits in the track, and 6000 on two without being
// computed again.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <utility>

#include "app/shell_test_support.h"
#include "session/channel_panel/channel_changes.h"
#include "session/shell/channel_change_targets.h"
#include "session/video/engine_speed_frame.h"
#include "testing/scoped_lang.h"
#include "testing/skip_gstreamer_under_tsan.h"

namespace vexo {
namespace {

using namespace std::chrono_literals;

TEST(EngineSpeedSound, ASawtoothReadsAsItsEngineSpeed) {
  VEXO_SKIP_GSTREAMER_UNDER_TSAN();
  testing::TempHome home;
  ScopedLang lang(Lang::Fr);
  AppState s;
  s.loaded.session = testing::small_session(100, {"speed"}, "/logs/run.csv");
  const std::filesystem::path clip = VEXO_FIXTURES_DIR "/engine_sound/sawtooth_100hz.mp4";
  s.media.video = new_video_window(VideoSource{clip, std::nullopt, 0.0, false});
  s.analysis.analyseur.estimer_regime = true;

  const auto frame = [&] {
    engine_speed_frame_step(s.loaded, s.media, s.status, s.analysis.analyseur,
                            {std::chrono::steady_clock::now()});
    apply_channel_changes(channel_change_targets(s), std::exchange(s.loaded.channel_changes, {}));
  };
  const auto give_up = std::chrono::steady_clock::now() + 120s;
  frame();
  while (!std::holds_alternative<FreqIdle>(s.media.engine_speed.job) &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(5ms);
    frame();
  }
  ASSERT_FALSE(s.status.error_text) << *s.status.error_text;
  ASSERT_TRUE(std::holds_alternative<SoundReady>(s.media.engine_speed.sound));
  const AudioPcm& pcm = *std::get<SoundReady>(s.media.engine_speed.sound).pcm;
  const double first = pcm.t0;
  const double last = pcm.t0 + static_cast<double>(pcm.samples.size()) / pcm.rate;
  const double half_window = static_cast<double>(s.analysis.analyseur.nfft) / 2 / pcm.rate;

  const auto check = [&](double expected) {
    const auto index = find_channel_exact(*s.loaded.session, "RPM_VIDEO");
    ASSERT_TRUE(index);
    const Channel& ch = s.loaded.session->channels[*index];
    ASSERT_TRUE(ch.time);
    ASSERT_EQ(ch.time->size(), ch.values.size());
    ASSERT_GT(ch.values.size(), 100u);
    std::size_t inside = 0;
    for (std::size_t i = 0; i < ch.values.size(); ++i) {
      const double t = (*ch.time)[i];
      const double v = ch.values[i];
      // Half a step of slack for the rounding of the window's centre to a sample.
      if (t - half_window >= first + 1e-3 && t + half_window <= last - 1e-3) {
        ++inside;
        EXPECT_NEAR(v, expected, expected * 0.01) << "t = " << t;
      } else if (t - half_window < first - 1e-3 || t + half_window > last + 1e-3) {
        EXPECT_TRUE(std::isnan(v)) << "t = " << t;
      }
    }
    EXPECT_GT(inside, 100u);
  };
  check(3000.0);

  s.analysis.analyseur.cylindres = 2;
  frame();
  EXPECT_TRUE(std::holds_alternative<FreqIdle>(s.media.engine_speed.job));
  check(6000.0);
}

}  // namespace
}  // namespace vexo
