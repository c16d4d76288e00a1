/*
 * Turns a spectrum and the comb's scores into what the view plots and writes: points in Hz and dB,
 * the strongest grid frequency, its harmonics and a line giving engine speed. The functions share
 * no state and pass plain values along. Throughout, spectrum element k holds bin k + 1, as DC is
 * not stored, so conversions between frequency and index shift by one.
 */
#include "engine_speed_model/sound_spectrum_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "i18n/i18n.h"

namespace vexo {

namespace {

// A non-negative index from a real number, NaN as 0 and beyond the range as its end.
std::size_t index_of(double x) {
  if (!(x > 0.0)) return 0;
  // As a double this limit rounds up to 2^64, so whatever passes the test below can be cast.
  constexpr double kLargest = static_cast<double>(std::numeric_limits<std::size_t>::max());
  return x >= kLargest ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(x);
}

}  // namespace

double spectrum_bin_width(std::uint32_t rate, std::uint64_t nfft) {
  return static_cast<double>(rate) / static_cast<double>(nfft);
}

SearchBand clamped_search_band(double low_hz, double high_hz) {
  SearchBand band;
  // The low end moves first, then the high end if the floor of 5 leaves too little room: (300,
  // 200) becomes (190, 200), and (50, 8) becomes (5, 15).
  band.low_hz = std::max(std::min(low_hz, high_hz - 10.0), 5.0);
  band.high_hz = std::max(high_hz, band.low_hz + 10.0);
  return band;
}

std::vector<SpectrumPoint> spectrum_points(const DbSpectrum& spectrum, double bin_width_hz,
                                           double low_hz, double high_hz) {
  const std::size_t low_bin = index_of(std::floor(low_hz / bin_width_hz));
  // Element low_bin − 2 holds the bin just below low_bin. With 10 Hz bins, a band of 45 to 72 Hz
  // gives first = 2 and end = 9, so the points run from 30 to 90 Hz.
  const std::size_t first = low_bin > 2 ? low_bin - 2 : 0;
  const std::size_t high_bin = index_of(std::ceil(high_hz / bin_width_hz));
  // The saturated index is kept as it is, since adding 1 would wrap to 0 and empty the range.
  const std::size_t end =
      std::min(spectrum.size(),
               high_bin == std::numeric_limits<std::size_t>::max() ? high_bin : high_bin + 1);
  std::vector<SpectrumPoint> points;
  // A band wholly past the spectrum's end stops here, before end − first could wrap.
  if (first >= end) return points;
  points.reserve(end - first);
  for (std::size_t k = first; k < end; ++k) {
    points.push_back({static_cast<double>(k + 1) * bin_width_hz, spectrum[k]});
  }
  return points;
}

std::optional<double> comb_fundamental(const std::vector<float>& scores,
                                       const FrequencyGrid& grid) {
  // Scores without a grid point, or grid points without a score, are ignored.
  const std::size_t n = std::min(scores.size(), grid.hz.size());
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < n; ++i) {
    // The grid rises, so ≥ hands a tie to the higher frequency.
    if (!best || scores[i] >= scores[*best]) best = i;
  }
  if (!best) return std::nullopt;
  return grid.hz[*best];
}

double spectrum_level_at(const DbSpectrum& spectrum, double hz, double bin_width_hz) {
  // At least bin 1, so that bin − 1 cannot wrap for frequencies near zero.
  const std::size_t bin = std::max<std::size_t>(index_of(std::round(hz / bin_width_hz)), 1);
  return bin - 1 < spectrum.size() ? spectrum[bin - 1] : 0.0;
}

std::vector<SpectrumPoint> harmonic_points(const DbSpectrum& spectrum, double f0_hz,
                                           double bin_width_hz, double high_hz) {
  std::vector<SpectrumPoint> points;
  for (int h = 2; h <= 6; ++h) {
    const double f = h * f0_hz;
    // Written as a negation so that a NaN frequency is skipped too.
    if (!(f <= high_hz)) continue;
    points.push_back({f, spectrum_level_at(spectrum, f, bin_width_hz)});
  }
  return points;
}

CombReading comb_reading(double f0_hz, std::uint32_t cylinders, double bin_width_hz) {
  const double c = cylinders == 0 ? 1.0 : static_cast<double>(cylinders);
  // Each cylinder fires once every two turns, so f0 = rpm / 60 × c / 2 and rpm = f0 × 120 / c: 100
  // Hz with 4 cylinders is 3000 rpm.
  return {f0_hz, f0_hz * 120.0 / c, bin_width_hz};
}

std::string comb_reading_text(const CombReading& r) {
  const std::string text =
      is_english() ? fmt::format(
                         "Harmonic comb at this instant: {:.0f} Hz, i.e. {:.0f} rpm · resolution "
                         "{:.1f} Hz",
                         r.f0_hz, r.rpm, r.resolution_hz)
                   : fmt::format(
                         "Peigne harmonique à cet instant : {:.0f} Hz, soit {:.0f} tr/min · "
                         "résolution {:.1f} Hz",
                         r.f0_hz, r.rpm, r.resolution_hz);
  // Applied to the finished line, so the three numbers get the same notation in either language.
  return localize_numbers(text);
}

}  // namespace vexo
