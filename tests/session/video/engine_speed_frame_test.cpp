// The frame's driving of the engine-speed estimate, on a clock the test moves and with a
// scripted estimator: the first inputs computed at once, later changes only once they have
// settled for 400 ms, a failure not retried for the same inputs, "RPM_VIDEO" rebuilt from
// the stored track when deleted or when the cylinder count changes, computed again when
// nothing is stored, removed when the estimate is turned off; the status line while it
// works, and a result that comes too late dropped.
#include "session/video/engine_speed_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/shell_test_support.h"
#include "session/channel_panel/channel_changes.h"
#include "session/channels/channel_removal.h"
#include "session/install/session_install.h"
#include "session/laps/lap_selection_view.h"
#include "session/shell/channel_change_targets.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const double kNoHz = std::numeric_limits<double>::quiet_NaN();

// Stands for the estimator: a requested computation answers at once with `track`, or with
// `error` when set; `starts` counts them.
struct ScriptedEstimator {
  int starts = 0;
  SoundFreqTrack track{{1.0, 1.05, 1.1, 1.15}, {100.0, kNoHz, 50.0, 25.0}};
  std::optional<std::string> error;
  // When set the answer is "nothing yet" and the state is left as the test made it.
  bool working = false;

  EngineSpeedStepFn fn() {
    return [this](EngineSpeedAnalyser& a, const AnalyseurConfig&,
                  const std::optional<std::filesystem::path>&) -> AnalysisNews {
      if (working) return std::monostate{};
      if (std::holds_alternative<FreqRequested>(a.job)) ++starts;
      a.job = FreqIdle{};
      if (error) return AnalysisError{*error};
      return track;
    };
  }
};

class EngineSpeedFrame : public ::testing::Test {
 protected:
  EngineSpeedFrame() {
    s.loaded.session = testing::small_session(50, {"speed"}, "/logs/run.csv");
    s.loaded.session->epoch_utc = 990.0;
    // Video time = session time + (990 − 1000) + 2: session time = video time + 8.
    s.media.video = new_video_window(VideoSource{"/videos/onboard.mp4", 1000.0, 2.0, false});
    s.analysis.analyseur.estimer_regime = true;
  }

  // One frame at `at` after the start.
  std::optional<std::chrono::milliseconds> frame(std::chrono::milliseconds at) {
    auto repaint = engine_speed_frame_step(s.loaded, s.media, s.status, s.analysis.analyseur,
                                           {t0 + at, estimator.fn()});
    apply_channel_changes(channel_change_targets(s), std::exchange(s.loaded.channel_changes, {}));
    return repaint;
  }

  const Channel* rpm() const {
    const auto i = find_channel_exact(*s.loaded.session, "RPM_VIDEO");
    return i ? &s.loaded.session->channels[*i] : nullptr;
  }
  std::vector<double> rpm_values() const {
    const Channel* ch = rpm();
    return ch ? std::vector<double>(ch->values.begin(), ch->values.end()) : std::vector<double>{};
  }

  testing::TempHome home;
  ScopedLang lang{Lang::Fr};
  AppState s;
  ScriptedEstimator estimator;
  Clock::time_point t0 = Clock::time_point{} + 1h;
};

void expect_values(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i])) {
      EXPECT_TRUE(std::isnan(got[i])) << i;
    } else {
      EXPECT_DOUBLE_EQ(got[i], want[i]) << i;
    }
  }
}

TEST(EngineSpeedRequestKey, JoinsTheFilesAndTheSettingsThatChangeTheTrack) {
  AnalyseurConfig config;
  EXPECT_EQ(engine_speed_request_key("/v/a.mp4", "/l/s.csv", config),
            "/v/a.mp4|/l/s.csv|2048|30|300|20");
  config.pics_min = 30.5;
  config.saut_max_pct = 12.25;
  config.nfft = 8192;
  config.cylindres = 2;  // the track does not depend on it
  config.duree_s = 60;
  EXPECT_EQ(engine_speed_request_key("/v/a.mp4", "/l/s.csv", config),
            "/v/a.mp4|/l/s.csv|8192|30.5|300|12.25");
}

TEST_F(EngineSpeedFrame, TheFirstInputsAreComputedAtOnceIntoSessionTime) {
  EXPECT_EQ(frame(0ms), 0ms);  // the result shown in the next frame
  EXPECT_EQ(estimator.starts, 1);
  const Channel* ch = rpm();
  ASSERT_NE(ch, nullptr);
  EXPECT_TRUE(ch->is_virtual);
  ASSERT_TRUE(ch->cal);
  EXPECT_EQ(ch->cal->unit, "tr/min");
  ASSERT_TRUE(ch->time);
  expect_values(std::vector<double>(ch->time->begin(), ch->time->end()), {9.0, 9.05, 9.1, 9.15});
  expect_values(rpm_values(), {3000.0, kNoHz, 1500.0, 750.0});  // × 120 / 4

  // Nothing changes: nothing is computed again.
  for (auto at : {16ms, 500ms, 5000ms}) frame(at);
  EXPECT_EQ(estimator.starts, 1);
}

TEST_F(EngineSpeedFrame, QuickChangesComputeOnce400msAfterTheLast) {
  frame(0ms);
  ASSERT_EQ(estimator.starts, 1);
  const struct {
    std::chrono::milliseconds at;
    std::optional<double> pics_max;  // changed before the frame
    int starts;
    std::optional<std::chrono::milliseconds> repaint;
  } steps[] = {
      {1000ms, 310.0, 1, 400ms},     {1100ms, 320.0, 1, 400ms}, {1200ms, 330.0, 1, 400ms},
      {1500ms, {}, 1, 100ms},        {1599ms, {}, 1, 1ms},      {1600ms, {}, 2, 0ms},
      {2100ms, {}, 2, std::nullopt},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.at.count());
    if (step.pics_max) s.analysis.analyseur.pics_max = *step.pics_max;
    EXPECT_EQ(frame(step.at), step.repaint);
    EXPECT_EQ(estimator.starts, step.starts);
  }
  // Back to the computed inputs while a change waits: nothing to compute.
  s.analysis.analyseur.pics_min = 40.0;
  frame(3000ms);
  s.analysis.analyseur.pics_min = 30.0;
  frame(3100ms);
  frame(4000ms);
  EXPECT_EQ(estimator.starts, 2);
}

TEST_F(EngineSpeedFrame, AChangeWhileComputingDropsTheRunningJob) {
  frame(0ms);
  std::atomic<bool> stopped = false;
  s.media.engine_speed.job = FreqRunning{
      start_job<SoundFreqTrack>([&stopped](const std::stop_token& stop) -> Result<SoundFreqTrack> {
        while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
        stopped = true;
        return SoundFreqTrack{};
      })};
  estimator.working = true;
  s.analysis.analyseur.nfft = 4096;
  frame(100ms);
  frame(300ms);
  EXPECT_TRUE(std::holds_alternative<FreqRunning>(s.media.engine_speed.job));
  frame(500ms);  // committed: the job is dropped for a new request
  EXPECT_TRUE(std::holds_alternative<FreqRequested>(s.media.engine_speed.job));
  const auto give_up = Clock::now() + 10s;
  while (!stopped && Clock::now() < give_up) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(stopped);
}

TEST_F(EngineSpeedFrame, AFailureIsShownAndNotRetriedUntilTheInputsChange) {
  estimator.error = "pas de son dans cette vidéo";
  frame(0ms);
  EXPECT_EQ(estimator.starts, 1);
  EXPECT_EQ(s.status.error_text, "Analyse du son impossible : pas de son dans cette vidéo");
  EXPECT_FALSE(s.status.status_note);
  EXPECT_EQ(rpm(), nullptr);
  for (auto at : {16ms, 1000ms, 2000ms}) frame(at);
  EXPECT_EQ(estimator.starts, 1);

  estimator.error.reset();
  s.analysis.analyseur.pics_min = 35.0;
  frame(3000ms);
  frame(3400ms);
  EXPECT_EQ(estimator.starts, 2);
  EXPECT_NE(rpm(), nullptr);
}

TEST_F(EngineSpeedFrame, ADeletedChannelIsRebuiltFromTheTrackOrComputedAgain) {
  frame(0ms);
  remove_computed_channel(s.loaded.session->channels, "RPM_VIDEO");
  frame(16ms);
  EXPECT_EQ(estimator.starts, 1);
  expect_values(rpm_values(), {3000.0, kNoHz, 1500.0, 750.0});

  // Nothing stored to rebuild it from: the same inputs are computed again.
  s.media.engine_speed_estimate.track.reset();
  remove_computed_channel(s.loaded.session->channels, "RPM_VIDEO");
  frame(32ms);
  EXPECT_EQ(estimator.starts, 2);
  expect_values(rpm_values(), {3000.0, kNoHz, 1500.0, 750.0});
}

TEST_F(EngineSpeedFrame, TheCylinderCountRescalesWithoutAComputation) {
  frame(0ms);
  const struct {
    std::uint32_t cylinders;
    std::vector<double> rpm;
  } cases[] = {
      {2, {6000.0, kNoHz, 3000.0, 1500.0}},
      {1, {12000.0, kNoHz, 6000.0, 3000.0}},
      {0, {12000.0, kNoHz, 6000.0, 3000.0}},  // read as 1
      {4, {3000.0, kNoHz, 1500.0, 750.0}},
  };
  std::chrono::milliseconds at = 16ms;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cylinders);
    s.analysis.analyseur.cylindres = c.cylinders;
    frame(at += 16ms);
    expect_values(rpm_values(), c.rpm);
  }
  EXPECT_EQ(estimator.starts, 1);
}

TEST_F(EngineSpeedFrame, TheJoinedLapsShowTheNewChannel) {
  s.loaded.session_laps = {Lap{1, 0.5, 2.0}, Lap{2, 2.0, 4.5}};
  s.loaded.selected_laps = {0, 1};
  build_lap_selection_view(s.loaded, s.compare);
  ASSERT_TRUE(s.loaded.lap_view);
  ASSERT_FALSE(find_channel_exact(*s.loaded.lap_view, "RPM_VIDEO"));
  frame(0ms);
  ASSERT_TRUE(s.loaded.lap_view);
  EXPECT_TRUE(find_channel_exact(*s.loaded.lap_view, "RPM_VIDEO"));
}

TEST_F(EngineSpeedFrame, TheChannelsOfEarlierEstimatesGiveWay) {
  Dataset& ds = *s.loaded.session;
  for (const char* name : {"rpm_sound", "regime_estime", "son_pic_hz"})
    set_computed_channel(ds, name, Samples{1.0}, SharedTime(Samples{0.0}), "");
  frame(0ms);
  for (const char* name : {"rpm_sound", "regime_estime", "son_pic_hz"})
    EXPECT_FALSE(find_channel_exact(ds, name)) << name;
  EXPECT_TRUE(find_channel_exact(ds, "speed"));
}

TEST_F(EngineSpeedFrame, CurvesKeepTheirChannelsWhenEarlierEstimatesGiveWay) {
  // A channel of an earlier estimate before "speed" in the table: its removal moves "speed".
  Dataset& ds = *s.loaded.session;
  set_computed_channel(ds, "son_pic_hz", Samples(50, 7.0), {}, "");
  std::rotate(ds.channels.begin(), ds.channels.end() - 1, ds.channels.end());
  ASSERT_EQ(ds.channels[1].name, "speed");
  s.view.windows.push_back(testing::window_of_channels(ds, {1}));
  frame(0ms);
  const PlotCurve& c = s.view.windows[0].curves[0];
  ASSERT_LT(c.channel, ds.channels.size());
  EXPECT_EQ(ds.channels[c.channel].name, "speed");
  EXPECT_DOUBLE_EQ(c.full_max, 49.0);
}

TEST_F(EngineSpeedFrame, TurningItOffRemovesTheChannelAndForgets) {
  frame(0ms);
  ASSERT_NE(rpm(), nullptr);
  // Turned off while a computation runs: nobody waits for it any more.
  s.media.engine_speed.job = FreqRequested{};
  estimator.working = true;
  s.analysis.analyseur.estimer_regime = false;
  EXPECT_EQ(frame(16ms), std::nullopt);
  EXPECT_TRUE(std::holds_alternative<FreqIdle>(s.media.engine_speed.job));
  EXPECT_FALSE(s.status.status_note);
  estimator.working = false;
  EXPECT_EQ(rpm(), nullptr);
  EXPECT_FALSE(s.media.engine_speed_estimate.track);
  EXPECT_FALSE(s.media.engine_speed_estimate.last_key);
  // On again with the same inputs: computed again, at once.
  s.analysis.analyseur.estimer_regime = true;
  frame(32ms);
  EXPECT_EQ(estimator.starts, 2);
  EXPECT_NE(rpm(), nullptr);
}

TEST_F(EngineSpeedFrame, AResultAfterTheVideoWentIsDropped) {
  estimator.working = true;
  frame(0ms);
  s.media.video.reset();
  estimator.working = false;
  frame(16ms);
  EXPECT_EQ(rpm(), nullptr);
  EXPECT_FALSE(s.media.engine_speed_estimate.track);
}

TEST_F(EngineSpeedFrame, TheStatusLineFollowsTheWorkEvery100ms) {
  estimator.working = true;
  frame(0ms);
  auto [tx, rx] = make_channel<PcmMessage>();
  s.media.engine_speed.sound =
      SoundExtracting{"/videos/onboard.mp4", 0.426f, MessageJob<PcmMessage>(std::move(rx), {})};
  const struct {
    Lang lang;
    bool reading;
    const char* note;
  } cases[] = {
      {Lang::Fr, true, "Estimation du régime : lecture de la bande son… 43 %"},
      {Lang::En, true, "Engine speed estimate: reading the sound track… 43%"},
      {Lang::Fr, false, "Estimation du régime : calcul…"},
      {Lang::En, false, "Engine speed estimate: computing…"},
  };
  for (const auto& c : cases) {
    ScopedLang scoped(c.lang);
    if (!c.reading) s.media.engine_speed.sound = SoundIdle{};
    EXPECT_EQ(frame(16ms), 100ms);
    ASSERT_TRUE(s.status.status_note);
    EXPECT_EQ(s.status.status_note->text, c.note);
    EXPECT_FALSE(s.status.status_note->warning);
  }
  estimator.working = false;
  frame(32ms);
  EXPECT_FALSE(s.status.status_note);
}

// The status line and the channel list are drawn before the step and no job wakes the
// frame: the frame that takes a result or a failure asks for another at once, or they would
// show "computing…" until the next input.
TEST_F(EngineSpeedFrame, AResultOrAFailureIsDrawnInTheNextFrame) {
  const struct {
    const char* what;
    std::optional<std::string> error;
  } cases[] = {{"track", std::nullopt}, {"failure", "pas de son dans cette vidéo"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s.media.engine_speed = EngineSpeedAnalyser{};
    s.media.engine_speed_estimate = EngineSpeedEstimate{};
    estimator.error = c.error;
    estimator.working = true;
    EXPECT_EQ(frame(0ms), 100ms);  // computing
    ASSERT_TRUE(s.status.status_note);
    estimator.working = false;
    EXPECT_EQ(frame(100ms), 0ms);  // the news arrives
    EXPECT_FALSE(s.status.status_note);
    EXPECT_EQ(frame(116ms), std::nullopt);  // and nothing more is asked
  }
}

TEST_F(EngineSpeedFrame, WithoutAVideoNothingIsAskedAndThePendingJobFails) {
  s.media.video.reset();
  frame(0ms);
  EXPECT_EQ(estimator.starts, 0);
  EXPECT_FALSE(s.media.engine_speed_estimate.last_key);

  // A real step asked with no video says so.
  s.media.engine_speed.job = FreqRequested{};
  engine_speed_frame_step(s.loaded, s.media, s.status, s.analysis.analyseur, {t0 + 16ms});
  EXPECT_EQ(s.status.error_text, "Analyse du son impossible : pas de vidéo dans la séance");
  EXPECT_TRUE(s.media.engine_speed_estimate.failed);
}

}  // namespace
}  // namespace vexo
