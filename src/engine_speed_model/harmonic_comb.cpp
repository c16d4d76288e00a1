#include <algorithm>
#include <cmath>
#include <vector>

#include "engine_speed_model/engine_frequencies.h"

namespace vexo {

namespace {

constexpr int kHarmonics = 6;
constexpr float kSaturation = 1000.0f;

// ⌊x⌋ as a count, 0 for NaN or below, the largest count beyond the range.
std::size_t saturating_floor(double x) {
  if (!(x >= 1.0)) return 0;
  if (x >= 18446744073709551615.0) return static_cast<std::size_t>(-1);
  return static_cast<std::size_t>(x);
}

// The spectrum's level that peaks are measured from: the value of rank ⌊d / 2⌋ among the
// bins up to the sixth harmonic of the band's top (the upper median for an even d), found by
// a partial selection rather than a sort.
float noise_floor(const DbSpectrum& spectrum, double bin_width_hz, double grid_last_hz) {
  std::size_t d = saturating_floor(grid_last_hz * kHarmonics / bin_width_hz);
  d = d == 0 ? 1 : std::min(d, spectrum.size());
  std::vector<float> head(spectrum.begin(), spectrum.begin() + static_cast<std::ptrdiff_t>(d));
  const auto rank = head.begin() + static_cast<std::ptrdiff_t>(d / 2);
  std::nth_element(head.begin(), rank, head.end());
  return *rank;
}

}  // namespace

std::vector<float> harmonic_comb(const DbSpectrum& spectrum, double bin_width_hz,
                                 const FrequencyGrid& grid) {
  std::vector<float> scores(grid.hz.size(), 0.0f);
  if (spectrum.empty() || grid.hz.empty()) return scores;
  const float floor = noise_floor(spectrum, bin_width_hz, grid.hz.back());
  const double last_pos = static_cast<double>(spectrum.size() - 1);
  for (std::size_t g = 0; g < grid.hz.size(); ++g) {
    float score = 0.0f;
    for (int h = 1; h <= kHarmonics; ++h) {
      // The fractional index of h × f: element k holds bin k + 1.
      const double pos = static_cast<double>(h) * grid.hz[g] / bin_width_hz - 1.0;
      if (!(pos >= 0.0) || pos >= last_pos) continue;
      const auto i = static_cast<std::size_t>(pos);
      const float v = std::max(spectrum[i], spectrum[i + 1]) - floor;
      if (!(v > 0.0f)) continue;
      // The excess amplitude ratio, softly saturated so that one loud peak cannot outweigh
      // the other harmonics without bound.
      const float e = std::pow(10.0f, v / 20.0f) - 1.0f;
      score += kSaturation * e / (e + kSaturation) / static_cast<float>(h);
    }
    scores[g] = score;
  }
  return scores;
}

}  // namespace vexo
