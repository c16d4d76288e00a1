#pragma once
// What the estimator window's Spectrum view shows at the cursor, without drawing it: the
// search band as the user may set it, the spectrum's points over that band, the harmonic
// comb's strongest frequency with its harmonics, and the label that reads it as engine speed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine_speed_model/engine_frequencies.h"

namespace vexo {

struct SpectrumPoint {
  double hz = 0.0;
  double db = 0.0;
  bool operator==(const SpectrumPoint&) const = default;
};

// Hz between two FFT bins.
double spectrum_bin_width(std::uint32_t rate, std::uint64_t nfft);

// The peak search band after an edit: at least 10 Hz wide and never below 5 Hz, the low end
// giving way to the high one.
struct SearchBand {
  double low_hz = 0.0;
  double high_hz = 0.0;
  bool operator==(const SearchBand&) const = default;
};
SearchBand clamped_search_band(double low_hz, double high_hz);

// The spectrum over the band, a bin or two wider on each side so that the line reaches the
// plot's edges.
std::vector<SpectrumPoint> spectrum_points(const DbSpectrum& spectrum, double bin_width_hz,
                                           double low_hz, double high_hz);

// The grid frequency of the highest score, the higher frequency among equal scores; none
// for an empty comb.
std::optional<double> comb_fundamental(const std::vector<float>& scores, const FrequencyGrid& grid);

// The level drawn for a frequency: that of its nearest bin (the first bin at most), 0 past
// the spectrum's end.
double spectrum_level_at(const DbSpectrum& spectrum, double hz, double bin_width_hz);

// Harmonics 2 to 6 of f0 up to the band's high end, at their levels.
std::vector<SpectrumPoint> harmonic_points(const DbSpectrum& spectrum, double f0_hz,
                                           double bin_width_hz, double high_hz);

struct CombReading {
  double f0_hz = 0.0;
  double rpm = 0.0;  // one firing every two turns per cylinder
  double resolution_hz = 0.0;
};
// No cylinders counts as one.
CombReading comb_reading(double f0_hz, std::uint32_t cylinders, double bin_width_hz);
// The label line, in the interface's language and number notation.
std::string comb_reading_text(const CombReading& reading);

}  // namespace vexo
