// The firing frequency tracked through sox's sounds at the default settings.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <stop_token>
#include <thread>

#include "engine_sound_testing.h"
#include "engine_speed_model/engine_frequencies.h"

namespace vexo {
namespace {

// Whether the window of nfft samples centred on step j lies inside the track.
bool has_window(const AudioPcm& pcm, std::size_t j, std::uint64_t nfft) {
  // A step is 1102.5 samples and std::round takes halves away from zero, so step 1 is centred on
  // sample 1103. With nfft 2048 its window starts at 79 and fits, whereas that of step 0 would
  // start at −1024.
  const double centre = std::round(22050.0 * 0.05 * static_cast<double>(j));
  const double a = centre - static_cast<double>(nfft / 2);
  return a >= 0.0 && a + static_cast<double>(nfft) <= static_cast<double>(pcm.samples.size());
}

struct TrackCase {
  const char* sound;
  std::uint64_t nfft;
  double tolerance;  // relative, against the fixture's law
};

class TrackedSound : public ::testing::TestWithParam<TrackCase> {};

TEST_P(TrackedSound, FollowsTheLawBetweenNaNEnds) {
  const TrackCase c = GetParam();
  // The start at 2.5 s must show in times_s but not in the pitch: the law below is read from the
  // start of the sound, without t0.
  const AudioPcm pcm = testing::load_engine_sound(c.sound, 2.5);
  const testing::SoundLaw law = testing::engine_sound_law(c.sound);
  ASSERT_GT(pcm.samples.size(), 0u);
  FreqSettings settings;  // 30 to 300 Hz, 20 %
  settings.nfft = c.nfft;
  const SoundFreqTrack track = extract_engine_frequencies(pcm, settings);
  const auto steps = static_cast<std::size_t>(
      std::floor(static_cast<double>(pcm.samples.size()) / 22050.0 / 0.05));
  ASSERT_EQ(track.times_s.size(), steps);
  ASSERT_EQ(track.freq_hz.size(), steps);
  std::size_t inside = 0;
  for (std::size_t j = 0; j < steps; ++j) {
    EXPECT_DOUBLE_EQ(track.times_s[j], 2.5 + 0.05 * static_cast<double>(j));
    if (!has_window(pcm, j, settings.nfft)) {
      EXPECT_TRUE(std::isnan(track.freq_hz[j])) << c.sound << " step " << j;
      continue;
    }
    ++inside;
    const double want = law.at(0.05 * static_cast<double>(j));
    ASSERT_TRUE(std::isfinite(track.freq_hz[j])) << c.sound << " step " << j;
    // Where the law gives 0 there is no pitch to follow: the track must still be finite and inside
    // the band, with a hair of slack for rounding at its top.
    if (want > 0.0) {
      EXPECT_NEAR(track.freq_hz[j], want, c.tolerance * want) << c.sound << " step " << j;
    } else {
      EXPECT_GE(track.freq_hz[j], 30.0);
      EXPECT_LE(track.freq_hz[j], 300.0 * (1.0 + 1e-12));
    }
  }
  // Only the ends lack a window: the steps within nfft/2 samples of them.
  const auto end_steps = static_cast<std::size_t>(static_cast<double>(c.nfft / 2) / 1102.5) + 1;
  // Keeps the loop from passing by skipping steps. For nfft 8192, 4096 / 1102.5 = 3.7 gives
  // end_steps 4, so at most 8 steps may lack a window; for 2048 it gives 1, so at most 2.
  EXPECT_GE(inside + 2 * end_steps, steps);
}

// The sweeps at the largest FFT: at 2048 points a bin is 10.8 Hz, and the comb is flat within
// about 3 % around 50 Hz, so the sweep's first second would be read only within 5 %.
INSTANTIATE_TEST_SUITE_P(
    SoxSounds, TrackedSound,
    ::testing::Values(TrackCase{"saw100", 2048, 0.01}, TrackCase{"saw100", 8192, 0.01},
                      TrackCase{"sweep", 8192, 0.02}, TrackCase{"sweep_noisy", 8192, 0.02},
                      TrackCase{"silence", 2048, 0.0}, TrackCase{"silence", 8192, 0.0}),
    [](const auto& info) {
      // Names such as saw100_2048 stay within the letters, digits and underscores that GoogleTest
      // accepts, and the length keeps them unique.
      return std::string(info.param.sound) + "_" + std::to_string(info.param.nfft);
    });

TEST(ExtractEngineFrequencies, ShortTracksAndBadLengths) {
  const AudioPcm short_pcm = testing::load_engine_sound("short");
  // 882 samples last 0.04 s, less than one 0.05 s step, so the track has no step at all.
  ASSERT_EQ(short_pcm.samples.size(), 882u);
  const SoundFreqTrack empty = extract_engine_frequencies(short_pcm, FreqSettings{});
  EXPECT_TRUE(empty.times_s.empty());
  EXPECT_TRUE(empty.freq_hz.empty());

  const AudioPcm pcm = testing::load_engine_sound("saw100");
  // Too short or not a power of two: the steps are still laid out, 60 for 3 s, but none gets a
  // frequency.
  for (const std::uint64_t nfft : {0u, 2u, 1000u, 3000u}) {
    FreqSettings s;
    s.nfft = nfft;
    const SoundFreqTrack track = extract_engine_frequencies(pcm, s);
    ASSERT_EQ(track.freq_hz.size(), 60u) << nfft;
    for (const double f : track.freq_hz) EXPECT_TRUE(std::isnan(f)) << nfft;
  }
}

TEST(ExtractEngineFrequencies, NarrowBandStaysInItsOnePercent) {
  const AudioPcm pcm = testing::load_engine_sound("sweep");
  FreqSettings s;
  // The band is upside down: the low end wins and the band shrinks to 1 % above it, 120 to 121.2
  // Hz.
  s.band_low_hz = 120.0;
  s.band_high_hz = 80.0;
  s.max_jump = 0.0;
  const SoundFreqTrack track = extract_engine_frequencies(pcm, s);
  for (const double f : track.freq_hz) {
    if (std::isnan(f)) continue;
    EXPECT_GE(f, 120.0);
    EXPECT_LE(f, 1.01 * 120.0);
  }
}

TEST(ExtractEngineFrequencies, AStopEndsItWithNothingTracked) {
  const AudioPcm pcm = testing::load_engine_sound("saw100");
  std::stop_source stop;
  // Requested before the call, so no step may get a frequency; the two arrays must still match in
  // length.
  stop.request_stop();
  const SoundFreqTrack track = extract_engine_frequencies(pcm, FreqSettings{}, stop.get_token());
  ASSERT_EQ(track.times_s.size(), track.freq_hz.size());
  for (const double f : track.freq_hz) EXPECT_TRUE(std::isnan(f));
}

TEST(EngineFrequencyJob, HandsBackTheSameTrack) {
  auto pcm = std::make_shared<const AudioPcm>(testing::load_engine_sound("sweep"));
  const SoundFreqTrack direct = extract_engine_frequencies(*pcm, FreqSettings{});
  auto job = start_engine_frequency_job(pcm, FreqSettings{});
  // 2000 tries 5 ms apart give the worker about 10 s. A channel closed before the track arrives
  // fails at once.
  for (int i = 0; i < 2000; ++i) {
    auto got = job.try_receive();
    ASSERT_FALSE(got.closed);
    if (got.value) {
      const Result<SoundFreqTrack>* r = &*got.value;
      ASSERT_TRUE(r->ok());
      EXPECT_EQ(r->value().times_s, direct.times_s);
      ASSERT_EQ(r->value().freq_hz.size(), direct.freq_hz.size());
      for (std::size_t j = 0; j < direct.freq_hz.size(); ++j) {
        // NaN is unequal to itself, so those steps are checked apart; elsewhere the job must give
        // exactly the direct call's values.
        if (std::isnan(direct.freq_hz[j])) {
          EXPECT_TRUE(std::isnan(r->value().freq_hz[j]));
        } else {
          EXPECT_EQ(r->value().freq_hz[j], direct.freq_hz[j]);
        }
      }
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  FAIL() << "no track after 10 s";
}

}  // namespace
}  // namespace vexo
