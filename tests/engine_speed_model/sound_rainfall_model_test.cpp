// The Rainfall view's model: the column step and the cursor's column, the cache that computes
// only the columns a moving cursor uncovers, the image's span of bins, its pixels, the dots
// of the tracked frequency and the labels around it.
#include "engine_speed_model/sound_rainfall_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/heat_color.h"
#include "engine_speed_model/sound_spectrum_model.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(RainfallView, ColumnStepAndCursorColumnSaturate) {
  EXPECT_DOUBLE_EQ(rainfall_column_step(10.0), 0.0625);
  EXPECT_DOUBLE_EQ(rainfall_column_step(20.0), 0.125);
  for (const double depth : {0.1, 0.0, -5.0, kNaN}) {
    EXPECT_DOUBLE_EQ(rainfall_column_step(depth), 0.001) << depth;
  }
  struct Case {
    double t;
    std::int64_t want;
  };
  const Case cases[] = {{0.0, 0},      {1.0, 16},    {1.06, 16},     {-0.01, -1},  {kNaN, 0},
                        {1e300, kMax}, {kInf, kMax}, {-1e300, kMin}, {-kInf, kMin}};
  for (const Case& c : cases) {
    EXPECT_EQ(rainfall_current_column(c.t, 0.0625), c.want) << c.t;
  }
}

// Spectra whose every level is the column's time, counted as they are asked for.
struct CountedSpectra {
  std::vector<double> asked;
  ColumnSpectrum source() {
    return [this](double t) -> std::optional<DbSpectrum> {
      asked.push_back(t);
      if (t < 0.0) return std::nullopt;  // before the sound track
      return DbSpectrum(8, static_cast<float>(t));
    };
  }
};

TEST(RainfallView, CacheComputesOnlyTheColumnsTheCursorUncovers) {
  CountedSpectra spectra;
  SoundRainfallCache cache;
  const SoundRainfallKey key{2048, 0.0625, "a.mp4"};
  EXPECT_EQ(update_rainfall_cache(cache, key, 400, spectra.source()), 160u);
  ASSERT_EQ(cache.columns.size(), 160u);
  EXPECT_EQ(cache.columns.begin()->first, 241);
  EXPECT_EQ(cache.columns.rbegin()->first, 400);
  EXPECT_DOUBLE_EQ(spectra.asked.back(), 400 * 0.0625);  // a column's spectrum at its time

  struct Move {
    std::int64_t current;
    std::size_t computed;
  };
  // Still, one step on, one step back, a jump of half the view, then one far away.
  const Move moves[] = {{400, 0}, {401, 1}, {400, 1}, {480, 80}, {10000, 160}};
  for (const Move& m : moves) {
    spectra.asked.clear();
    EXPECT_EQ(update_rainfall_cache(cache, key, m.current, spectra.source()), m.computed)
        << m.current;
    EXPECT_EQ(spectra.asked.size(), m.computed);
    EXPECT_EQ(cache.columns.size(), 160u);
    EXPECT_EQ(cache.columns.rbegin()->first, m.current);
  }

  // Columns without a spectrum are kept empty and not asked for again.
  EXPECT_EQ(update_rainfall_cache(cache, key, 10, spectra.source()), 160u);
  EXPECT_TRUE(cache.columns.at(-1).empty());
  EXPECT_EQ(cache.columns.at(0).size(), 8u);
  EXPECT_EQ(update_rainfall_cache(cache, key, 10, spectra.source()), 0u);

  // The bottom of the index range has its 160 columns too.
  EXPECT_EQ(update_rainfall_cache(cache, key, kMin, spectra.source()), 160u);
  EXPECT_EQ(cache.columns.size(), 160u);
}

TEST(RainfallView, ANewKeyEmptiesTheCache) {
  CountedSpectra spectra;
  const SoundRainfallKey key{2048, rainfall_column_step(10.0), "a.mp4"};
  SoundRainfallKey deeper = key;
  deeper.step_s = rainfall_column_step(20.0);
  SoundRainfallKey finer = key;
  finer.nfft = 4096;
  SoundRainfallKey other = key;
  other.path = "b.mp4";
  for (const SoundRainfallKey& changed : {deeper, finer, other}) {
    SoundRainfallCache cache;
    update_rainfall_cache(cache, key, 300, spectra.source());
    EXPECT_EQ(update_rainfall_cache(cache, changed, 300, spectra.source()), 160u);
    EXPECT_EQ(cache.key, changed);
    EXPECT_FLOAT_EQ(cache.columns.at(300).front(), static_cast<float>(300 * changed.step_s));
  }
}

TEST(RainfallView, SpanStartsAtOrBelowTheLowEndNeverAtDc) {
  const double bw = spectrum_bin_width(22050, 2048);  // 10.7666015625, exactly
  struct Case {
    std::uint64_t nfft;
    double low, high;
    RainfallSpan want;
  };
  const Case cases[] = {
      {2048, 30, 300, {1, 27}},          // bin 2 (21.5 Hz) to ⌈300 ÷ bw⌉ = 28
      {2048, 5, 300, {0, 28}},           // below the first bin: bin 1, not DC
      {2048, 10 * bw, 10 * bw, {9, 2}},  // narrower than a bin: still two wide
      {1024, 10000, 20000, {463, 49}},   // past half the rate: up to the last bin
      {1024, 20000, 21000, {510, 2}},    // wholly past it: the last two bins
      {2, 30, 300, {0, 2}},              // no spectrum: the bare ground
      {0, 30, 300, {0, 2}},
  };
  for (const Case& c : cases) {
    const double w = spectrum_bin_width(22050, c.nfft);
    EXPECT_EQ(rainfall_span(c.nfft, w, c.low, c.high), c.want) << c.nfft << " " << c.low;
  }
  // Index i is bin i + 1: the first column's bin is at or below the low end.
  for (double low = 5.0; low < 400.0; low += 3.7) {
    const RainfallSpan span = rainfall_span(2048, bw, low, low + 10.0);
    EXPECT_LE((span.lo + 1) * bw, std::max(low, bw)) << low;
    EXPECT_GE(span.width, 2u);
  }
}

TEST(RainfallView, ImageMapsTheRangeOntoTheHeatRampOverTheGround) {
  SoundRainfallCache cache;
  cache.columns[100] = DbSpectrum{0, -40, -80, -120, 5};  // newest: the top row
  cache.columns[99] = DbSpectrum{};                       // no spectrum: ground
  cache.columns[98] = DbSpectrum{-40, -40};               // too short for the span
  const SoundRainfallImage image = sound_rainfall_image(cache, 100, {1, 3}, 80.0f);
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 160);
  ASSERT_EQ(image.pixels.size(), 3u * 160u * 4u);
  const auto pixel = [&](int x, int y) {
    const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * 3 + x) * 4];
    return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
  };
  const auto heat = [](float x) {
    const PremulRgba h = heat_color(x);
    const auto s = [&](std::uint8_t v) {
      return static_cast<std::uint8_t>((v * 255u + h.a / 2u) / h.a);
    };
    return std::array<std::uint8_t, 4>{s(h.r), s(h.g), s(h.b), h.a};
  };
  EXPECT_EQ(pixel(0, 0), heat(0.5f));  // −40 dB of 80
  EXPECT_EQ(pixel(1, 0), heat(0.0f));  // −80 dB
  EXPECT_EQ(pixel(2, 0), heat(0.0f));  // below the range
  EXPECT_EQ(pixel(0, 1), kRainfallGround);
  EXPECT_EQ(pixel(0, 2), heat(0.5f));
  EXPECT_EQ(pixel(1, 2), kRainfallGround);
  EXPECT_EQ(pixel(2, 159), kRainfallGround);  // never computed
  // A range below 1 dB counts as 1.
  EXPECT_EQ(sound_rainfall_image(cache, 100, {0, 1}, 0.0f).pixels[0], heat(1.0f)[0]);
}

TEST(RainfallView, DotsAndLabelsFollowTheImageEdges) {
  const RainfallEdges edges = rainfall_edges({1, 27}, 10.0);
  EXPECT_DOUBLE_EQ(edges.low_hz, 15.0);
  EXPECT_DOUBLE_EQ(edges.high_hz, 285.0);
  const std::vector<double> track{kNaN, 15.0, 150.0, 285.0, 10.0, 300.0, kInf};
  const std::vector<RainfallDot> dots = rainfall_dots(track, edges);
  ASSERT_EQ(dots.size(), 3u);
  EXPECT_EQ(dots[0].column, 1);
  EXPECT_DOUBLE_EQ(dots[0].x, 0.0);
  EXPECT_DOUBLE_EQ(dots[1].x, 0.5);
  EXPECT_EQ(dots[2].column, 3);
  EXPECT_DOUBLE_EQ(dots[2].x, 1.0);
  EXPECT_FLOAT_EQ(rainfall_dot_radius(160.0f), 1.5f);
  EXPECT_FLOAT_EQ(rainfall_dot_radius(800.0f), 2.5f);
  EXPECT_FLOAT_EQ(rainfall_dot_radius(2000.0f), 3.0f);

  using Five = std::array<std::string, 5>;
  EXPECT_EQ(rainfall_frequency_labels({0.0, 4.4}), (Five{"", "1 Hz", "2 Hz", "3 Hz", "4 Hz"}));
  EXPECT_EQ(rainfall_frequency_labels({0.2, 1.0}),
            (Five{"0.20 Hz", "0.40 Hz", "0.60 Hz", "0.80 Hz", "1 Hz"}));
  EXPECT_EQ(rainfall_frequency_labels({-2.0, -1.0}), (Five{}));

  ScopedLang lang(Lang::Fr);
  using Three = std::array<std::string, 3>;
  EXPECT_EQ(rainfall_time_labels(10.0), (Three{"maint.", "\u22125 s", "\u221210 s"}));
  lang.set(Lang::En);
  EXPECT_EQ(rainfall_time_labels(60.0), (Three{"now", "\u221230 s", "\u221260 s"}));
}

TEST(RainfallView, FrameComputesOneColumnPerStepAndAllAfterADepthChange) {
  AudioPcm pcm;
  pcm.path = "a.mp4";
  pcm.samples.assign(kPcmRate * 30, 0);
  AnalyseurConfig config;  // 10 s deep: a column every 62.5 ms
  SoundRainfallCache cache;
  CountedSpectra spectra;
  RainfallFrame frame = rainfall_frame(cache, pcm, config, 20.0, spectra.source());
  EXPECT_EQ(frame.computed, 160u);
  EXPECT_EQ(frame.track.size(), 160u);
  EXPECT_EQ(frame.image.height, 160);
  EXPECT_EQ(frame.span, rainfall_span(2048, spectrum_bin_width(kPcmRate, 2048), 30, 300));
  for (int k = 1; k <= 3; ++k) {
    frame = rainfall_frame(cache, pcm, config, 20.0 + k * 0.0625, spectra.source());
    EXPECT_EQ(frame.computed, 1u) << k;
  }
  config.duree_s = 20.0;
  EXPECT_EQ(rainfall_frame(cache, pcm, config, 20.0, spectra.source()).computed, 160u);
  EXPECT_EQ(rainfall_frame(cache, pcm, config, 20.0, spectra.source()).computed, 0u);
}

}  // namespace
}  // namespace vexo
