// The estimator between frames: the sound kept decoded for the video's path (a new path
// decodes again, an equal one never), every waiting message taken, a decoding that ends
// without an outcome reported as interrupted; the frequency job started on ready sound and
// its outcome, a failure or a job gone silent reported in the user's words.
#include "engine_speed_model/engine_speed_analyser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/scoped_lang.h"
#include "testing/skip_gstreamer_under_tsan.h"

namespace vexo {
namespace {

using namespace std::chrono_literals;

// Calls `poll` until `done` holds; a worker's messages come when its thread gets to them.
template <typename Poll, typename Done>
void poll_until(Poll poll, Done done) {
  // The 10 s limit keeps a lost message from hanging the suite. Running out of time is not
  // reported here, so the callers assert the state after the loop. `done` is tested before the
  // first `poll`, so a condition that already holds costs no call.
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!done() && std::chrono::steady_clock::now() < give_up) {
    poll();
    std::this_thread::sleep_for(1ms);
  }
}

// The samples are kPcmRate zeros and no file is opened, so `path` may name a video that does not
// exist; it is what the tests compare with the current video.
std::shared_ptr<const AudioPcm> pcm_of(const std::filesystem::path& path) {
  auto pcm = std::make_shared<AudioPcm>();
  pcm->path = path;
  pcm->samples.assign(kPcmRate, 0);
  return pcm;
}

// A decoding whose worker sends `messages` and then ends.
SoundExtracting scripted_extraction(const std::filesystem::path& path,
                                    std::vector<PcmMessage> messages) {
  // The worker's return after the last send is part of the script: with no outcome in `messages`,
  // it is what makes the decoding count as interrupted.
  return SoundExtracting{
      path, 0.0f,
      start_message_job<PcmMessage>(
          [messages = std::move(messages)](Sender<PcmMessage>& tx, const std::stop_token&) mutable {
            for (PcmMessage& m : messages) tx.send(std::move(m));
          })};
}

TEST(EnsureSoundPcm, NoVideoDropsTheSound) {
  EngineSpeedAnalyser a;
  a.sound = SoundReady{pcm_of("/v/run.mp4")};
  ensure_sound_pcm(a, std::nullopt);
  EXPECT_TRUE(std::holds_alternative<SoundIdle>(a.sound));
}

TEST(EnsureSoundPcm, AnEqualPathKeepsTheStateAndAnotherDecodesAgain) {
  VEXO_SKIP_GSTREAMER_UNDER_TSAN();
  struct Case {
    const char* name;
    SoundPcmState state;
    std::filesystem::path video;
    bool decodes_again;
  };
  std::vector<Case> cases;
  cases.push_back({"ready, same", SoundReady{pcm_of("/v/run.mp4")}, "/v/run.mp4", false});
  // filesystem::path compares component by component, so the doubled slash still gives an equal
  // path; comparing the strings would decode again for nothing.
  cases.push_back(
      {"ready, same components", SoundReady{pcm_of("/v/run.mp4")}, "/v//run.mp4", false});
  cases.push_back({"ready, other", SoundReady{pcm_of("/v/run.mp4")}, "/v/run.LRV", true});
  // A failure is kept for its path too: otherwise a file that cannot be decoded would be tried
  // again at each call.
  cases.push_back({"failed, same", SoundFailed{"/v/run.mp4", "no"}, "/v/run.mp4", false});
  cases.push_back({"failed, other", SoundFailed{"/v/run.mp4", "no"}, "/v/other.mp4", true});
  cases.push_back({"idle", SoundIdle{}, "/v/run.mp4", true});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineSpeedAnalyser a;
    a.sound = std::move(c.state);
    // A column and a key planted as if drawn from the earlier sound show whether the cached
    // columns outlive a change of path; the key is left in place either way.
    a.rainfall.columns[3] = DbSpectrum{-10.0f};
    a.rainfall.key = SoundRainfallKey{2048, 0.05, "/v/run.mp4"};
    const std::size_t index = a.sound.index();
    ensure_sound_pcm(a, c.video);
    if (c.decodes_again) {
      // The new file's decoding, under way or already failed (these files do not exist).
      const auto* extracting = std::get_if<SoundExtracting>(&a.sound);
      const auto* failed = std::get_if<SoundFailed>(&a.sound);
      ASSERT_TRUE(extracting || failed);
      // The path is what tells the new attempt from the old state: in the case "failed, other" the
      // sound can be SoundFailed both before and after the call.
      EXPECT_EQ(extracting ? extracting->path : failed->path, c.video);
      EXPECT_TRUE(a.rainfall.columns.empty());
      EXPECT_TRUE(a.rainfall.key.has_value());
    } else {
      EXPECT_EQ(a.sound.index(), index);
      EXPECT_EQ(a.rainfall.columns.size(), 1u);
    }
  }
}

TEST(EnsureSoundPcm, TakesEveryWaitingMessageUpToTheOutcome) {
  const std::filesystem::path video = "/v/run.mp4";
  {
    EngineSpeedAnalyser a;
    auto pcm = pcm_of(video);
    a.sound = scripted_extraction(video, {PcmProgress{0.2f}, PcmProgress{0.7f}, PcmDone{pcm}});
    poll_until([&] { ensure_sound_pcm(a, video); },
               [&] { return !std::holds_alternative<SoundExtracting>(a.sound); });
    ASSERT_TRUE(std::holds_alternative<SoundReady>(a.sound));
    // Pointers are compared, not samples: the decoded track is shared with the analyser, not
    // copied.
    EXPECT_EQ(std::get<SoundReady>(a.sound).pcm, pcm);
  }
  {
    EngineSpeedAnalyser a;
    a.sound = scripted_extraction(video, {PcmProgress{0.5f}, PcmFailed{"pas de son"}});
    poll_until([&] { ensure_sound_pcm(a, video); },
               [&] { return !std::holds_alternative<SoundExtracting>(a.sound); });
    ASSERT_TRUE(std::holds_alternative<SoundFailed>(a.sound));
    EXPECT_EQ(std::get<SoundFailed>(a.sound).text, "pas de son");
    // The failure must carry the path, since a later call compares it with the video to decide
    // whether to decode again.
    EXPECT_EQ(std::get<SoundFailed>(a.sound).path, video);
  }
}

TEST(EnsureSoundPcm, KeepsTheLastProgressWhileDecoding) {
  const std::filesystem::path video = "/v/run.mp4";
  EngineSpeedAnalyser a;
  // The worker stays alive after its two messages until it is asked to stop; if it returned, the
  // decoding would end without an outcome and turn into SoundFailed.
  a.sound = SoundExtracting{
      video, 0.0f,
      start_message_job<PcmMessage>([](Sender<PcmMessage>& tx, const std::stop_token& stop) {
        tx.send(PcmProgress{0.25f});
        tx.send(PcmProgress{0.5f});
        while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
      })};
  // std::get throws if the state leaves SoundExtracting, so an early end fails the test at once
  // instead of using up the 10 s.
  poll_until([&] { ensure_sound_pcm(a, video); },
             [&] { return std::get<SoundExtracting>(a.sound).progress == 0.5f; });
  ensure_sound_pcm(a, video);
  ASSERT_TRUE(std::holds_alternative<SoundExtracting>(a.sound));
  EXPECT_EQ(std::get<SoundExtracting>(a.sound).progress, 0.5f);
}

TEST(EnsureSoundPcm, ADecodingThatEndsWithoutAnOutcomeIsInterrupted) {
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    ScopedLang scoped(lang);
    const std::filesystem::path video = "/v/run.mp4";
    EngineSpeedAnalyser a;
    // The worker sends this progress and ends: the closed channel, not a message, has to produce
    // the failure and its text in the current language.
    a.sound = scripted_extraction(video, {PcmProgress{0.3f}});
    poll_until([&] { ensure_sound_pcm(a, video); },
               [&] { return !std::holds_alternative<SoundExtracting>(a.sound); });
    ASSERT_TRUE(std::holds_alternative<SoundFailed>(a.sound));
    EXPECT_EQ(std::get<SoundFailed>(a.sound).text, lang == Lang::Fr
                                                       ? "le décodage du son s'est interrompu"
                                                       : "sound decoding was interrupted");
  }
}

TEST(EngineSpeedAnalysisStep, AnIdleJobLeavesTheSoundAlone) {
  EngineSpeedAnalyser a;
  a.sound = SoundReady{pcm_of("/v/run.mp4")};
  // No video is given, which would make ensure_sound_pcm drop the sound; that it stays ready shows
  // that a step with an idle job does not go that way.
  const AnalysisNews news = engine_speed_analysis_step(a, AnalyseurConfig{}, std::nullopt);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(news));
  EXPECT_TRUE(std::holds_alternative<SoundReady>(a.sound));
}

TEST(EngineSpeedAnalysisStep, ReportsWhyNothingCanBeComputed) {
  ScopedLang scoped(Lang::Fr);
  struct Case {
    const char* name;
    SoundPcmState sound;
    std::optional<std::filesystem::path> video;
    std::string text;
  };
  std::vector<Case> cases;
  cases.push_back({"decoding failed", SoundFailed{"/v/run.mp4", "pas de son dans cette vidéo"},
                   "/v/run.mp4", "pas de son dans cette vidéo"});
  cases.push_back(
      {"no video", SoundReady{pcm_of("/v/run.mp4")}, std::nullopt, "pas de vidéo dans la séance"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineSpeedAnalyser a;
    a.sound = std::move(c.sound);
    a.job = FreqRequested{};
    const AnalysisNews news = engine_speed_analysis_step(a, AnalyseurConfig{}, c.video);
    ASSERT_TRUE(std::holds_alternative<AnalysisError>(news));
    EXPECT_EQ(std::get<AnalysisError>(news).text, c.text);
    // The request is spent with the error, so the next step does not report it again.
    EXPECT_TRUE(std::holds_alternative<FreqIdle>(a.job));
  }
}

TEST(EngineSpeedAnalysisStep, StartsOnReadySoundAndHandsBackTheTrack) {
  const std::filesystem::path video = "/v/run.mp4";
  EngineSpeedAnalyser a;
  a.sound = SoundReady{pcm_of(video)};
  a.job = FreqRequested{};
  AnalysisNews news = engine_speed_analysis_step(a, AnalyseurConfig{}, video);
  // A quick worker may already have finished within this same step, so both states are accepted.
  // In that case `news` may hold the track, and poll_until, testing `done` first, does not
  // overwrite it.
  EXPECT_TRUE(std::holds_alternative<FreqRunning>(a.job) ||
              std::holds_alternative<FreqIdle>(a.job));
  poll_until([&] { news = engine_speed_analysis_step(a, AnalyseurConfig{}, video); },
             [&] { return !std::holds_alternative<std::monostate>(news); });
  EXPECT_TRUE(std::holds_alternative<SoundFreqTrack>(news));
  EXPECT_TRUE(std::holds_alternative<FreqIdle>(a.job));
  EXPECT_TRUE(std::holds_alternative<SoundReady>(a.sound));  // decoded once for every computation
}

TEST(EngineSpeedAnalysisStep, WaitsForTheSoundWhileItDecodes) {
  const std::filesystem::path video = "/v/run.mp4";
  EngineSpeedAnalyser a;
  a.sound = SoundExtracting{
      video, 0.0f,
      start_message_job<PcmMessage>([](Sender<PcmMessage>&, const std::stop_token& stop) {
        while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
      })};
  a.job = FreqRequested{};
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      engine_speed_analysis_step(a, AnalyseurConfig{}, video)));
  // The request stays pending, for a later step to start once the sound is ready.
  EXPECT_TRUE(std::holds_alternative<FreqRequested>(a.job));
}

TEST(EngineSpeedAnalysisStep, AJobThatFailsOrFallsSilentFailsTheComputation) {
  ScopedLang scoped(Lang::En);
  const std::filesystem::path video = "/v/run.mp4";
  struct Case {
    const char* name;
    // A factory rather than a job: a BackgroundJob takes over a std::jthread and cannot be copied
    // out of the initializer list, and this way each worker starts only when its case runs.
    std::function<BackgroundJob<SoundFreqTrack>()> job;
  };
  const std::vector<Case> cases = {
      {"failed result",
       [] {
         return start_job<SoundFreqTrack>([]() -> Result<SoundFreqTrack> { return Err("x"); });
       }},
      {"worker threw",
       [] {
         return start_job<SoundFreqTrack>(
             []() -> Result<SoundFreqTrack> { throw std::runtime_error("bad"); });
       }},
      {"closed without result",
       [] {
         // Moving the sender into an inner scope destroys it there, which closes the channel
         // before the job is built; no thread is needed to imitate a worker gone without a word.
         auto [tx, rx] = make_channel<Result<SoundFreqTrack>>();
         { auto gone = std::move(tx); }
         return BackgroundJob<SoundFreqTrack>(std::move(rx), std::jthread{});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineSpeedAnalyser a;
    a.sound = SoundReady{pcm_of(video)};
    a.job = FreqRunning{c.job()};
    AnalysisNews news;
    poll_until([&] { news = engine_speed_analysis_step(a, AnalyseurConfig{}, video); },
               [&] { return !std::holds_alternative<std::monostate>(news); });
    ASSERT_TRUE(std::holds_alternative<AnalysisError>(news));
    // One sentence covers the three cases: neither "x" nor "bad" reaches the user.
    EXPECT_EQ(std::get<AnalysisError>(news).text, "frequency extraction failed");
    EXPECT_TRUE(std::holds_alternative<FreqIdle>(a.job));
  }
}

}  // namespace
}  // namespace vexo
