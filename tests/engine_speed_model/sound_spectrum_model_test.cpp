// The Spectrum view's numbers: the band row's clamps, the points and harmonics it plots, the
// comb's fundamental with its tie rule, and the label that reads it as engine speed.
#include "engine_speed_model/sound_spectrum_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/scoped_lang.h"

namespace vexo {
namespace {

TEST(SpectrumView, SearchBandStaysTenHertzWideAboveFive) {
  struct Case {
    double low, high, want_low, want_high;
  };
  const Case cases[] = {
      {30, 300, 30, 300},    // left alone
      {295, 300, 290, 300},  // low end dragged too close
      {400, 300, 290, 300},  // low end dragged past the high one
      {30, 25, 15, 25},      // high end dragged below the low one pushes it down
      {30, 10, 5, 15},       // the high end at its least: 5 to 15 Hz
      {2, 300, 5, 300},      // never below 5 Hz
      {5, 12, 5, 15},        // too narrow at the bottom: the high end gives way
  };
  for (const Case& c : cases) {
    const SearchBand band = clamped_search_band(c.low, c.high);
    EXPECT_EQ(band, (SearchBand{c.want_low, c.want_high})) << c.low << " → " << c.high;
  }
}

TEST(SpectrumView, PointsCoverTheBandAndABinOrTwoBeyond) {
  DbSpectrum spectrum(1024);
  for (std::size_t k = 0; k < spectrum.size(); ++k) spectrum[k] = -static_cast<float>(k);
  const double bw = spectrum_bin_width(22050, 2048);
  EXPECT_DOUBLE_EQ(bw, 22050.0 / 2048.0);

  // 30 Hz is in bin 2 (index 1 from ⌊30 ÷ bw⌋ = 2, two more below it: index 0); 300 Hz
  // ends at ⌈300 ÷ bw⌉ = 28, the line one further.
  std::vector<SpectrumPoint> points = spectrum_points(spectrum, bw, 30.0, 300.0);
  ASSERT_EQ(points.size(), 29u);
  EXPECT_EQ(points.front(), (SpectrumPoint{bw, 0.0}));
  EXPECT_EQ(points.back(), (SpectrumPoint{29 * bw, -28.0}));

  points = spectrum_points(spectrum, bw, 100.0, 300.0);  // ⌊100 ÷ bw⌋ = 9
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.front(), (SpectrumPoint{8 * bw, -7.0}));

  // A band reaching past the spectrum stops at its end; one wholly past it has no points.
  EXPECT_EQ(spectrum_points(DbSpectrum(10, 0.0f), bw, 30.0, 300.0).size(), 10u);
  EXPECT_TRUE(spectrum_points(DbSpectrum(10, 0.0f), bw, 5000.0, 6000.0).empty());
}

TEST(SpectrumView, FundamentalIsTheBestScoreHigherFrequencyOnTies) {
  const FrequencyGrid grid{{10.0, 20.0, 30.0, 40.0}, std::log(2.0)};
  EXPECT_EQ(comb_fundamental({1, 3, 3, 2}, grid), 30.0);
  EXPECT_EQ(comb_fundamental({5, 1, 1, 5}, grid), 40.0);
  EXPECT_EQ(comb_fundamental({0, 0, 0, 0}, grid), 40.0);
  EXPECT_EQ(comb_fundamental({7, 1, 1, 2}, grid), 10.0);
  EXPECT_EQ(comb_fundamental({}, grid), std::nullopt);
  EXPECT_EQ(comb_fundamental({1, 2}, FrequencyGrid{}), std::nullopt);
}

TEST(SpectrumView, LevelsComeFromTheNearestBinAndZeroPastTheEnd) {
  const DbSpectrum spectrum{-1, -2, -3, -4, -5};  // bins 1 to 5 at 10 Hz each
  struct Case {
    double hz, want;
  };
  const Case cases[] = {{0, -1}, {4, -1}, {15, -2}, {24, -2}, {50, -5}, {54, -5}, {56, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(spectrum_level_at(spectrum, c.hz, 10.0), c.want) << c.hz << " Hz";
  }

  // Harmonics 2 to 6, up to and including the band's high end.
  const DbSpectrum wide(100, -10.0f);
  std::vector<SpectrumPoint> h = harmonic_points(wide, 100.0, 10.0, 450.0);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0], (SpectrumPoint{200.0, -10.0}));
  EXPECT_EQ(h[2], (SpectrumPoint{400.0, -10.0}));
  h = harmonic_points(wide, 100.0, 10.0, 600.0);
  ASSERT_EQ(h.size(), 5u);
  EXPECT_EQ(h.back().hz, 600.0);
  EXPECT_TRUE(harmonic_points(wide, 100.0, 10.0, 150.0).empty());
}

TEST(SpectrumView, CombLabelReadsEngineSpeedInTheInterfaceLanguage) {
  ScopedLang lang(Lang::Fr);
  const double bw = spectrum_bin_width(22050, 2048);
  const CombReading r = comb_reading(100.0, 4, bw);
  EXPECT_DOUBLE_EQ(r.rpm, 3000.0);
  EXPECT_EQ(comb_reading_text(r),
            "Peigne harmonique à cet instant : 100 Hz, soit 3000 tr/min · résolution 10,8 Hz");
  lang.set(Lang::En);
  EXPECT_EQ(comb_reading_text(r),
            "Harmonic comb at this instant: 100 Hz, i.e. 3000 rpm · resolution 10.8 Hz");
  // No cylinders reads as one.
  EXPECT_DOUBLE_EQ(comb_reading(100.0, 0, bw).rpm, comb_reading(100.0, 1, bw).rpm);
  EXPECT_DOUBLE_EQ(comb_reading(100.0, 1, bw).rpm, 12000.0);
}

}  // namespace
}  // namespace vexo
