// Levels of the dB spectrum and the comb's answer on sounds made by sox, and the grid.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine_sound_testing.h"
#include "engine_speed_model/engine_frequencies.h"

namespace vexo {
namespace {

TEST(SoundSpectrumDb, SineOnABinCentreReadsItsAmplitude) {
  const AudioPcm pcm = testing::load_engine_sound("sine_bin");
  ASSERT_EQ(pcm.samples.size(), 44100u);
  for (const double t : {0.5, 1.0, 1.5}) {
    const auto spectrum = sound_spectrum_db(pcm, t, 2048);
    ASSERT_TRUE(spectrum) << t;
    ASSERT_EQ(spectrum->size(), 1024u);
    // Element k holds bin k + 1: bin 100 is element 99, the strongest.
    const auto peak = std::max_element(spectrum->begin(), spectrum->end()) - spectrum->begin();
    EXPECT_EQ(peak, 99) << t;
    EXPECT_NEAR((*spectrum)[99], -6.02, 0.05) << t;
  }
}

TEST(SoundSpectrumDb, SilenceSitsOnTheFloor) {
  const AudioPcm pcm = testing::load_engine_sound("silence");
  const auto spectrum = sound_spectrum_db(pcm, 1.0, 1024);
  ASSERT_TRUE(spectrum);
  EXPECT_EQ(spectrum->size(), 512u);
  for (const float v : *spectrum) EXPECT_FLOAT_EQ(v, -180.0f);
}

TEST(SoundSpectrumDb, AbsentOutsideTheTrackOrForABadLength) {
  const AudioPcm pcm = testing::load_engine_sound("saw100", 10.0);
  const double first_full = 10.0 + 1024.0 / 22050.0;  // the first window centred inside
  struct Case {
    double t;
    std::uint64_t nfft;
    bool present;
  };
  for (const Case c :
       {Case{first_full, 2048, true}, Case{first_full - 1.0 / 22050.0, 2048, false},
        Case{10.0, 2048, false}, Case{9.0, 2048, false}, Case{14.0, 2048, false},
        Case{11.0, 3, false}, Case{11.0, 2, false}, Case{11.0, 0, false}, Case{11.0, 1000, false},
        Case{11.0, 4, true}, Case{11.0, 8192, true}, Case{std::nan(""), 2048, false}}) {
    EXPECT_EQ(sound_spectrum_db(pcm, c.t, c.nfft).has_value(), c.present) << c.t << " " << c.nfft;
  }
}

TEST(HarmonicComb, FundamentalOfASawtoothIsItsPitch) {
  const AudioPcm pcm = testing::load_engine_sound("saw100");
  for (const std::uint64_t nfft : {2048u, 4096u, 8192u}) {
    const auto spectrum = sound_spectrum_db(pcm, 1.5, nfft);
    ASSERT_TRUE(spectrum);
    const FrequencyGrid grid = frequency_grid(30.0, 300.0);
    const auto comb = harmonic_comb(*spectrum, 22050.0 / static_cast<double>(nfft), grid);
    ASSERT_EQ(comb.size(), grid.hz.size());
    const auto best = std::max_element(comb.begin(), comb.end()) - comb.begin();
    // Not its octave above nor below: the harmonics' weights favour the true fundamental.
    EXPECT_NEAR(grid.hz[static_cast<std::size_t>(best)], 100.0, 1.0) << nfft;
  }
}

TEST(HarmonicComb, EmptyInputsGiveZeros) {
  const FrequencyGrid grid = frequency_grid(30.0, 300.0);
  EXPECT_EQ(harmonic_comb({}, 10.77, grid), std::vector<float>(232, 0.0f));
  EXPECT_TRUE(harmonic_comb(DbSpectrum(1024, -20.0f), 10.77, FrequencyGrid{}).empty());
  // A flat spectrum has nothing above its floor.
  EXPECT_EQ(harmonic_comb(DbSpectrum(1024, -20.0f), 10.77, grid), std::vector<float>(232, 0.0f));
}

TEST(HarmonicComb, ScoresPeaksAboveTheUpperMedian) {
  // Four bins: floor d = ⌊10 × 6 / 10⌋ = 6, cut to 4; rank 2 of {0, 5, 1, 3} is 3 (the upper
  // median). A grid point at 10 Hz reads harmonic 1 at position 0 (bins 0 and 1: max 5),
  // harmonic 2 at position 1 (bins 1, 2: 5), harmonic 3 at position 2 (bins 2, 3: 3, not above
  // the floor), and the others past the end.
  const DbSpectrum spectrum{0.0f, 5.0f, 1.0f, 3.0f};
  const FrequencyGrid grid{{10.0, 10.0, 10.0}, 0.0};
  const auto comb = harmonic_comb(spectrum, 10.0, grid);
  const float e = std::pow(10.0f, 2.0f / 20.0f) - 1.0f;
  const float s = 1000.0f * e / (e + 1000.0f);
  const float want = s + s / 2.0f;
  EXPECT_FLOAT_EQ(comb[0], want);
  EXPECT_FLOAT_EQ(comb[2], want);
}

TEST(FrequencyGrid, CountsAndEnds) {
  struct Case {
    double low;
    double high;
    std::size_t count;
    double first;
    double last;
  };
  const double nan = std::nan("");
  for (const Case c : {Case{30.0, 300.0, 232, 30.0, 300.0}, Case{5.0, 5000.0, 692, 5.0, 5000.0},
                       Case{100.0, 102.0, 3, 100.0, 102.0}, Case{100.0, 100.5, 3, 100.0, 101.0},
                       Case{300.0, 30.0, 3, 300.0, 303.0}, Case{0.2, 0.5, 3, 1.0, 1.01},
                       Case{nan, 2.0, 71, 1.0, 2.0}, Case{50.0, nan, 3, 50.0, 50.5},
                       Case{1.0, 1e9, 800, 1.0, 1e9}}) {
    const FrequencyGrid g = frequency_grid(c.low, c.high);
    ASSERT_EQ(g.hz.size(), c.count) << c.low << " " << c.high;
    EXPECT_DOUBLE_EQ(g.hz.front(), c.first);
    EXPECT_NEAR(g.hz.back(), c.last, c.last * 1e-12);
    EXPECT_NEAR(g.log_step, std::log(c.last / c.first) / static_cast<double>(c.count - 1), 1e-15);
    EXPECT_TRUE(std::is_sorted(g.hz.begin(), g.hz.end(), std::less_equal<>()));
  }
}

}  // namespace
}  // namespace vexo
