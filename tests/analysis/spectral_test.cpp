// Frequency analysis: the FFT lengths, the uniform resampling and its limits, and the
// transform, densities and spectrograms against numpy and scipy.

#include "analysis/spectral.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "analysis/fixture_expected.h"
#include "analysis/resample.h"
#include "analysis/series_testing.h"

namespace vexo {
namespace {

constexpr double kSpectralPi = 3.141592653589793;

// A file that cannot be opened reads as an empty series, so callers compare sizes before they
// compare values.
std::vector<double> spectral_fixture(const std::string& name) {
  return testing::read_f64(std::string(VEXO_FIXTURES_DIR "/spectral/") + name + ".f64");
}

// The prefix of a case's name selects the test that uses it. Its numbers are read by position: 0
// the rate, 1 the transform length, 2 the window's enum value, 3 the spectrogram's column count.
std::map<std::string, std::vector<double>> spectral_cases() {
  return testing::read_key_values(VEXO_FIXTURES_DIR "/spectral/cases.txt");
}

// Stamps every 1/rate s from t0: exactly the grid the resampling reads back.
std::vector<double> spectral_grid(std::size_t n, double rate, double t0 = 0.0) {
  std::vector<double> t(n);
  // Each stamp comes from its index, not from adding up steps, so rounding does not build up and
  // the targets of the resampling fall exactly on the stamps.
  for (std::size_t i = 0; i < n; ++i) t[i] = t0 + static_cast<double>(i) / rate;
  return t;
}

// The largest magnitude, 0 for an empty series. A NaN never replaces the running peak, because
// std::max keeps its first argument when the comparison is false.
double spectral_peak(const std::vector<double>& v) {
  double peak = 0.0;
  for (const double x : v) peak = std::max(peak, std::abs(x));
  return peak;
}

TEST(SpectralFftLength, NextPowerOfTwoWithinTheBounds) {
  struct Case {
    std::int64_t requested;
    std::size_t density, spectrogram;
  };
  // Requests round up to a power of two between 64 and a cap, 65536 for densities and 8192 for
  // spectrograms, so 9000 gives 16384 for one and 8192 for the other. The next power above
  // INT64_MAX does not fit a signed 64-bit integer, so the cap must take effect before any such
  // rounding.
  const Case cases[] = {{1000, 1024, 1024},  {10, 64, 64},         {100000, 65536, 8192},
                        {1, 64, 64},         {-5, 64, 64},         {0, 64, 64},
                        {64, 64, 64},        {65, 128, 128},       {8192, 8192, 8192},
                        {9000, 16384, 8192}, {65537, 65536, 8192}, {INT64_MAX, 65536, 8192}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    EXPECT_EQ(psd_fft_length(c.requested), c.density);
    EXPECT_EQ(spectrogram_fft_length(c.requested), c.spectrogram);
  }
}

TEST(SpectralResampleUniform, SampleCountAndRefusals) {
  struct Case {
    std::vector<double> times;
    double rate;
    std::size_t count;  // 0: refused
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The count is the whole steps in the span plus one: 5 s at 100 Hz gives 501. A span of 0.0625 s
  // at 64 Hz holds 4 steps, and its 5 samples are too few; 0.109375 s holds 7 steps, and its 8
  // samples are enough. An infinite last stamp is cut at the limit, while an infinite rate is
  // refused.
  const Case cases[] = {
      {{0.0, 5.0}, 100.0, 501},
      {{2.0, 2.0625}, 64.0, 0},  // 5 samples
      {{2.0, 2.109375}, 64.0, 8},
      {{}, 100.0, 0},
      {{0.0, 1.0}, 0.0, 0},
      {{0.0, 1.0}, -10.0, 0},
      {{0.0, 1.0}, nan, 0},
      {{0.0, 1.0}, inf, 0},
      {{1.0, 0.0}, 100.0, 0},
      {{1.0, 1.0}, 100.0, 0},
      {{nan, 1.0}, 100.0, 0},
      {{0.0, nan}, 100.0, 0},
      // Spans and rates whose sample count overflows any integer are cut at the limit.
      {{0.0, 1e300}, 100.0, kMaxUniformSamples},
      {{0.0, 1.0}, 1e300, kMaxUniformSamples},
      {{0.0, inf}, 100.0, kMaxUniformSamples},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.times.size() << " stamps, rate " << c.rate);
    const std::vector<double> values(c.times.size(), 1.0);
    const auto u = resample_uniform(c.times, values, c.rate);
    if (c.count == 0) {
      EXPECT_FALSE(u);
    } else {
      ASSERT_TRUE(u);
      EXPECT_EQ(u->values.size(), c.count);
      EXPECT_EQ(u->t0, c.times.front());
    }
  }
}

TEST(SpectralResampleUniform, InterpolatesFromTheFirstStampAndPairsTheShorterLength) {
  // The stamp 99 must not stretch the grid: the span ends at 12.0, the last stamp with a value,
  // which gives 2 s × 4 + 1 = 9 samples.
  const std::vector<double> t{10.0, 10.5, 11.0, 11.25, 12.0, 99.0};
  const std::vector<double> v{0.0, 5.0, NAN, 2.0, 2.0};  // the last stamp has no value
  const auto u = resample_uniform(t, v, 4.0);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->t0, 10.0);
  ASSERT_EQ(u->values.size(), 9u);  // 10.0 … 12.0 every 0.25 s
  EXPECT_DOUBLE_EQ(u->values[0], 0.0);
  EXPECT_DOUBLE_EQ(u->values[1], 2.5);
  // Index 3 is the target 10.75, inside the segment from 10.5 to 11.0 whose right end is NaN.
  EXPECT_TRUE(std::isnan(u->values[3]));  // between 5 and the missing sample
  EXPECT_DOUBLE_EQ(u->values[6], 2.0);
  EXPECT_DOUBLE_EQ(u->values[8], 2.0);
}

TEST(SpectralResampleUniform, LongSeriesMatchesOneWalkOverTheWholeSeries) {
  // Long enough to be resampled in several pieces; irregular stamps, missing samples, a stamp
  // exactly on a target whose next sample is missing.
  const double rate = 1000.0;
  std::vector<double> t;
  std::vector<double> v;
  double now = 3.0;
  // The steps average about 0.00097 s, so the series lasts about 1257 s and gives more than a
  // million targets at 1000 Hz.
  for (std::size_t i = 0; i < 1'300'000; ++i) {
    t.push_back(now);
    v.push_back(i % 250'000 == 7 ? NAN : std::sin(0.001 * static_cast<double>(i)));
    now += i % 3 == 0 ? 0.0007 : 0.0011;
  }
  const double on_target = t.front() + 524'288.0 / rate;
  // The first stamp at or after the target is moved back onto it. The stamp before it is smaller
  // than the target, so the order that the forward walk relies on is kept.
  const auto at = std::lower_bound(t.begin(), t.end(), on_target) - t.begin();
  t[static_cast<std::size_t>(at)] = on_target;
  // A target exactly on a stamp belongs to the segment that starts there, so this NaN makes it
  // missing. A piece that began its walk one segment too early would read the finite sample at
  // that segment's right end instead, and the last check of the test would fail.
  v[static_cast<std::size_t>(at) + 1] = NAN;
  const auto u = resample_uniform(t, v, rate);
  ASSERT_TRUE(u);
  std::vector<double> targets(u->values.size());
  // The comparison below is bit for bit, so the targets have to be t0 + j / rate; a running sum
  // would differ in the last digits.
  for (std::size_t j = 0; j < targets.size(); ++j) targets[j] = t.front() + static_cast<double>(j) / rate;
  const auto want = resample_linear(t, v, targets);
  ASSERT_EQ(u->values.size(), want.size());
  // Mismatches are counted and checked once, so a failure does not print a message for each of a
  // million samples.
  std::size_t differ = 0;
  for (std::size_t j = 0; j < want.size(); ++j) {
    const bool same = std::isnan(want[j]) ? std::isnan(u->values[j]) : u->values[j] == want[j];
    differ += same ? 0 : 1;
  }
  EXPECT_EQ(differ, 0u);
  EXPECT_TRUE(std::isnan(u->values[524'288]));
}

TEST(SpectralStop, ARequestedStopGivesNoResult) {
  const auto t = spectral_grid(20000, 100.0);
  const std::vector<double> v(t.size(), 1.0);
  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_FALSE(resample_uniform(t, v, 100.0, stopped.get_token()));
  EXPECT_FALSE(welch_psd(t, v, 100.0, 256, PsdWindow::Hann, stopped.get_token()));
  EXPECT_FALSE(spectrogram(t, v, 100.0, 256, 100, PsdWindow::Hann, stopped.get_token()));
  // The same input with a token nobody has stopped gives a result, so the refusal above comes from
  // the stop and not from the data.
  EXPECT_TRUE(welch_psd(t, v, 100.0, 256, PsdWindow::Hann, std::stop_source().get_token()));
}

TEST(SpectralWindowedFft, MatchesNumpy) {
  for (const auto& [name, p] : spectral_cases()) {
    if (!name.starts_with("fft_")) continue;
    SCOPED_TRACE(name);
    const auto x = spectral_fixture(name + "_values");
    const auto want_re = spectral_fixture(name + "_re");
    const auto want_im = spectral_fixture(name + "_im");
    // This also catches an unreadable fixture, whose empty series would otherwise pass the loop
    // below without a comparison.
    ASSERT_EQ(x.size(), static_cast<std::size_t>(p.at(1)));
    std::vector<double> re(x.size()), im(x.size());
    ASSERT_TRUE(windowed_fft(x, static_cast<PsdWindow>(p.at(2)), re, im));
    // The tolerance follows the larger peak of the two parts, because a bin near zero still
    // carries rounding errors the size of the large bins' last digits.
    const double tol = 1e-11 * std::max(spectral_peak(want_re), spectral_peak(want_im));
    for (std::size_t k = 0; k < x.size(); ++k) {
      EXPECT_NEAR(re[k], want_re[k], tol) << k;
      EXPECT_NEAR(im[k], want_im[k], tol) << k;
    }
  }
  EXPECT_GE(spectral_cases().size(), 4u) << "fixture missing";
}

TEST(SpectralWindowedFft, MissingSampleWritesNothing) {
  for (const double bad : {NAN, INFINITY, -INFINITY}) {
    std::vector<double> x(64, 1.0);
    x[17] = bad;
    // The buffers start at 7 so that a write shows: a refusal must come before any output, even
    // when the bad sample is well inside the input.
    std::vector<double> re(64, 7.0), im(64, 7.0);
    EXPECT_FALSE(windowed_fft(x, PsdWindow::Hann, re, im));
    EXPECT_EQ(std::count(re.begin(), re.end(), 7.0), 64);
    EXPECT_EQ(std::count(im.begin(), im.end(), 7.0), 64);
  }
}

TEST(SpectralWindowedFft, SymmetricWindowsAndUnknownValuesAreRectangular) {
  // An impulse at sample j transforms to w(j) (less the mean) at DC: reads the window back.
  const std::size_t n = 64;
  auto dc_of_impulse = [&](PsdWindow window, std::size_t j) {
    std::vector<double> x(n, 0.0);
    x[j] = 1.0;
    std::vector<double> re(n), im(n);
    EXPECT_TRUE(windowed_fft(x, window, re, im));
    return re[0];
  };
  // DC of (δ_j − 1/n)·w is w(j) − Σw/n, so w(j) = dc(j) − dc(0) + w(0).
  auto window_at = [&](PsdWindow window, std::size_t j) {
    // The term Σw/n is the same for both impulses and cancels in the difference. What remains is
    // w(j) − w(0), so the known first value of the window is added back: 0 for Hann, 0.54 − 0.46 =
    // 0.08 for Hamming, 1 for a flat window.
    return dc_of_impulse(window, j) - dc_of_impulse(window, 0) +
           (window == PsdWindow::Hann ? 0.0 : (window == PsdWindow::Hamming ? 0.08 : 1.0));
  };
  // The divisor is n − 1 = 63, as for a symmetric window. Hann at sample 20 is then about 0.7056,
  // where a periodic window dividing by 64 would give 0.6913, far outside the tolerance.
  const double phi = 2.0 * kSpectralPi * 20.0 / 63.0;
  EXPECT_NEAR(window_at(PsdWindow::Hann, 20), 0.5 - 0.5 * std::cos(phi), 1e-12);
  EXPECT_NEAR(window_at(PsdWindow::Hamming, 20), 0.54 - 0.46 * std::cos(phi), 1e-12);
  EXPECT_NEAR(window_at(PsdWindow::Hann, 63), 0.0, 1e-12);  // symmetric: both ends are 0
  // Flat windows: the mean removal leaves nothing at DC wherever the impulse stands.
  for (const PsdWindow flat : {PsdWindow::Rect, static_cast<PsdWindow>(7)}) {
    // For a flat window w(j) − Σw/n is 1 − 64/64 = 0. A Hann window would leave about 0.7056 −
    // 31.5/64 = 0.21 here, so the enum value 7 is shown to fall back to the rectangle.
    EXPECT_NEAR(dc_of_impulse(flat, 20), 0.0, 1e-12);
    EXPECT_NEAR(dc_of_impulse(flat, 63), 0.0, 1e-12);
  }
}

TEST(SpectralWelch, MatchesScipy) {
  int checked = 0;
  for (const auto& [name, p] : spectral_cases()) {
    if (!name.starts_with("welch_")) continue;
    SCOPED_TRACE(name);
    const double rate = p.at(0);
    const auto want = spectral_fixture(name + "_density");
    const auto got =
        welch_psd(spectral_fixture(name + "_times"), spectral_fixture(name + "_values"), rate,
                  static_cast<std::int64_t>(p.at(1)), static_cast<PsdWindow>(p.at(2)));
    ASSERT_TRUE(got);
    const std::size_t nfft = psd_fft_length(static_cast<std::int64_t>(p.at(1)));
    // The bin at zero frequency is left out: entry k holds bin k + 1, up to bin nfft / 2 at half
    // the rate.
    ASSERT_EQ(got->density.size(), nfft / 2);
    ASSERT_EQ(want.size(), nfft / 2);
    for (std::size_t k = 0; k < want.size(); ++k) {
      // The relative part suits the strong bins; the small share of the peak covers bins so weak
      // that rounding alone exceeds a relative bound.
      EXPECT_NEAR(got->density[k], want[k], 1e-9 * want[k] + 1e-14 * spectral_peak(want)) << k;
      EXPECT_DOUBLE_EQ(got->frequencies[k], static_cast<double>(k + 1) * rate / nfft);
    }
    EXPECT_EQ(got->frequencies.back(), rate / 2);
    ++checked;
  }
  EXPECT_EQ(checked, 6) << "fixture missing";
}

TEST(SpectralWelch, BinCentredCosineAndConstantSignal) {
  // Rectangular window, whole periods per segment: A² × nfft / (2 × rate) at bin k0, for one
  // segment as for many.
  const double rate = 128.0;
  const std::size_t nfft = 256;
  const double amplitude = 3.0;
  const std::size_t k0 = 20;
  for (const std::size_t n : {nfft, 10 * nfft}) {
    SCOPED_TRACE(n);
    const auto t = spectral_grid(n, rate, 7.0);
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) {
      // Taking i modulo nfft keeps the cosine's argument small and makes the period exact. With 20
      // whole periods in 256 samples, a segment holds whole periods wherever it starts, so nothing
      // leaks into other bins. The offset of 1.5 must vanish with the mean.
      v[i] = 1.5 + amplitude * std::cos(2.0 * kSpectralPi * static_cast<double>(k0 * (i % nfft)) /
                                        static_cast<double>(nfft));
    }
    const auto psd = welch_psd(t, v, rate, nfft, PsdWindow::Rect);
    ASSERT_TRUE(psd);
    // Bin 20 is entry 19. The expected density is 9 × 256 / (2 × 128) = 9, and the next entry, bin
    // 21, stays empty.
    EXPECT_NEAR(psd->density[k0 - 1], amplitude * amplitude * nfft / (2.0 * rate), 1e-9);
    EXPECT_NEAR(psd->density[k0], 0.0, 1e-12);
  }
  // At half the rate the tone is its own negative-frequency twin: A² × nfft / rate, not twice
  // that, and no leak into the bin below.
  const auto t = spectral_grid(4 * nfft, rate);
  std::vector<double> alternating(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) alternating[i] = i % 2 == 0 ? amplitude : -amplitude;
  const auto nyquist = welch_psd(t, alternating, rate, nfft, PsdWindow::Rect);
  ASSERT_TRUE(nyquist);
  // Here 9 × 256 / 128 = 18. Other bins are doubled to take in their negative-frequency half, but
  // this one has no separate twin, so doubling it would count the same power twice.
  EXPECT_NEAR(nyquist->density.back(), amplitude * amplitude * nfft / rate, 1e-9);
  EXPECT_NEAR(nyquist->density[nfft / 2 - 2], 0.0, 1e-12);
  const std::vector<double> flat(1000, 3.0);
  for (const PsdWindow w : {PsdWindow::Hann, PsdWindow::Hamming, PsdWindow::Rect}) {
    const auto psd = welch_psd(spectral_grid(1000, rate), flat, rate, 128, w);
    ASSERT_TRUE(psd);
    // Exact zero is a fair demand: the mean of equal threes has no rounding error, so removing it
    // leaves zeros under any window.
    EXPECT_EQ(spectral_peak(psd->density), 0.0);
  }
}

TEST(SpectralWelch, Refusals) {
  const auto t = spectral_grid(1000, 100.0);
  std::vector<double> v(1000, 1.0);
  EXPECT_FALSE(welch_psd(t, v, 100.0, 1024, PsdWindow::Hann));  // longer than the series
  EXPECT_TRUE(welch_psd(t, v, 100.0, 1000, PsdWindow::Hann) == std::nullopt);  // 1024 too
  EXPECT_TRUE(welch_psd(t, v, 100.0, 512, PsdWindow::Hann));
  EXPECT_FALSE(welch_psd(t, v, 0.0, 64, PsdWindow::Hann));
  EXPECT_FALSE(welch_psd({}, {}, 100.0, 64, PsdWindow::Hann));
  // A NaN every 50 samples leaves no run of 64 clean ones, so there is no usable segment and no
  // density, rather than a density of zeros.
  for (std::size_t i = 0; i < v.size(); i += 50) v[i] = NAN;  // in every segment
  EXPECT_FALSE(welch_psd(t, v, 100.0, 64, PsdWindow::Hann));
}

TEST(SpectralSpectrogram, MatchesScipy) {
  int checked = 0;
  for (const auto& [name, p] : spectral_cases()) {
    if (!name.starts_with("spectrogram_")) continue;
    SCOPED_TRACE(name);
    const double rate = p.at(0);
    // The length is used as it stands, without the rounding of spectrogram_fft_length, so a
    // fixture must give a power of two within the bounds.
    const auto nfft = static_cast<std::size_t>(p.at(1));
    const auto got = spectrogram(
        spectral_fixture(name + "_times"), spectral_fixture(name + "_values"), rate,
        static_cast<std::int64_t>(p.at(1)), static_cast<std::int64_t>(p.at(3)), PsdWindow::Hann);
    ASSERT_TRUE(got);
    const auto power = spectral_fixture(name + "_power");
    const auto column_times = spectral_fixture(name + "_column_times");
    ASSERT_EQ(got->columns.size(), column_times.size());
    ASSERT_EQ(power.size(), column_times.size() * nfft / 2);
    EXPECT_EQ(got->rate, rate);
    EXPECT_NEAR(got->first_time, column_times.front(), 1e-9);
    EXPECT_NEAR(got->last_time, column_times.back(), 1e-9);
    for (std::size_t c = 0; c < got->columns.size(); ++c) {
      ASSERT_EQ(got->columns[c].size(), nfft / 2);
      // The expected powers lie column after column, nfft / 2 values each. The peak for the
      // tolerance is taken per column, so a loud column does not loosen the check on a quiet one.
      const double* want = power.data() + c * nfft / 2;
      const double peak = *std::max_element(want, want + nfft / 2);
      for (std::size_t k = 0; k < nfft / 2; ++k) {
        ASSERT_NEAR(got->columns[c][k], want[k], 1e-6 * want[k] + 1e-9 * peak) << c << " " << k;
      }
    }
    ++checked;
  }
  EXPECT_EQ(checked, 2) << "fixture missing";
}

TEST(SpectralSpectrogram, HopKeepsNearTheColumnCountAndMissingColumnsAreZero) {
  struct Case {
    std::size_t samples, columns, hop;
  };
  // With 4,000,000 samples the hop is 977, and (4,000,000 − 256) / 977 + 1 gives 4094 columns,
  // just under the 4096 asked for. With 100,000 samples a hop of about 24 would reach 4096, but
  // the hop stays at 128, half the transform length, which gives 780 columns.
  for (const Case c : {Case{4'000'000, 4094, 977}, Case{100'000, 780, 128}}) {
    SCOPED_TRACE(c.samples);
    const double rate = 1000.0;
    const auto t = spectral_grid(c.samples, rate, 2.0);
    std::vector<double> v(c.samples);
    for (std::size_t i = 0; i < c.samples; ++i) v[i] = std::sin(0.05 * static_cast<double>(i));
    // At hop 977 the windows do not overlap, and column 5 alone holds the sample. At hop 128 it is
    // sample 895, so column 6, covering 768 to 1023, is zero as well, while column 7 starts at 896
    // and must keep its power.
    const std::size_t missing = c.hop * 5 + 255;  // the last sample of column 5
    v[missing] = NAN;
    const auto s = spectrogram(t, v, rate, 256, 4096, PsdWindow::Hann);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->columns.size(), c.columns);
    EXPECT_NEAR(s->first_time, 2.0 + 128.0 / rate, 1e-9);
    // A column's time is the centre of its window, 128 samples after its start, and not the start
    // itself.
    EXPECT_NEAR(s->last_time, 2.0 + static_cast<double>((c.columns - 1) * c.hop + 128) / rate,
                1e-6);
    for (std::size_t col = 0; col < s->columns.size(); ++col) {
      const std::size_t start = col * c.hop;
      const bool holds_it = start <= missing && missing < start + 256;
      const double peak = spectral_peak({s->columns[col].begin(), s->columns[col].end()});
      if (holds_it) {
        ASSERT_EQ(peak, 0.0) << col;
      } else {
        ASSERT_GT(peak, 1.0) << col;
      }
    }
  }
}

TEST(SpectralSpectrogram, Refusals) {
  const auto t = spectral_grid(200, 100.0);
  const std::vector<double> v(200, 1.0);
  EXPECT_FALSE(spectrogram(t, v, 100.0, 256, 10, PsdWindow::Hann));
  EXPECT_FALSE(spectrogram(t, v, -1.0, 64, 10, PsdWindow::Hann));
  // Zero or negative column counts count as one: the hop is as wide as the series allows.
  for (const std::int64_t columns : {0, -3, 1}) {
    // The 200 samples leave 136 beyond the first window of 64, so a single column needs a hop
    // above 136. At half the window, 32, there would be five columns.
    const auto s = spectrogram(t, v, 100.0, 64, columns, PsdWindow::Hann);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->columns.size(), 1u);
  }
}

TEST(SpectralDecibels, FloorBinRangeAndAmplitude) {
  // Hann, divisor half the window's sum: a bin-centred sine of amplitude A reads 20 log10 A.
  const std::size_t n = 1024;
  std::vector<double> x(n);
  double window_sum = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    x[j] = 2.0 * std::sin(2.0 * kSpectralPi * 64.0 * static_cast<double>(j) / n);
    // The sum uses the same symmetric Hann as windowed_fft, with n − 1 in the divisor. It comes to
    // 511.5, and half of it is the magnitude a sine of amplitude 1 reaches at its bin.
    window_sum += 0.5 - 0.5 * std::cos(2.0 * kSpectralPi * static_cast<double>(j) / (n - 1));
  }
  std::vector<double> re(n), im(n);
  ASSERT_TRUE(windowed_fft(x, PsdWindow::Hann, re, im));
  const auto db = spectrum_to_db(re, im, window_sum / 2.0, 1, n / 2);
  ASSERT_EQ(db.size(), n / 2);
  // The range starts at bin 1, so the sine's bin 64 is entry 63; amplitude 2 reads about 6.02 dB.
  EXPECT_NEAR(db[63], 20.0 * std::log10(2.0), 0.01);
  EXPECT_LT(db[200], -60.0);

  const std::vector<double> flat(n, 3.0);
  ASSERT_TRUE(windowed_fft(flat, PsdWindow::Hann, re, im));
  // Removing the mean leaves zero power, whose logarithm is minus infinity; the floor of -180 dB
  // keeps the values finite.
  for (const float v : spectrum_to_db(re, im, window_sum / 2.0, 1, n / 2)) EXPECT_EQ(v, -180.0f);

  const std::vector<double> r{3.0, 1.0, 0.0}, i{4.0, 1.0, 2.0};
  // Both ends of the bin range are included: bins 0 and 1 give 9 + 16 = 25 and 1 + 1 = 2. An upper
  // end past the data is cut back, while a reversed range or one starting past the data is empty.
  EXPECT_EQ(power_spectrum_bins(r, i, 0, 1), (std::vector<float>{25.0f, 2.0f}));
  EXPECT_EQ(power_spectrum_bins(r, i, 1, 99), (std::vector<float>{2.0f, 4.0f}));  // clipped
  EXPECT_TRUE(power_spectrum_bins(r, i, 2, 1).empty());
  EXPECT_TRUE(power_spectrum_bins(r, i, 3, 5).empty());
  EXPECT_EQ(spectrum_to_db(r, i, 5.0, 0, 0), (std::vector<float>{0.0f}));  // |X| = 5
  EXPECT_TRUE(spectrum_to_db(r, i, 1.0, 7, 9).empty());
}

}  // namespace
}  // namespace vexo
