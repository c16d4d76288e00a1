#include <vector>

#include "analysis/spectral.h"
#include "engine_speed_model/engine_frequencies.h"

namespace vexo {

std::optional<DbSpectrum> sound_spectrum_db(const AudioPcm& pcm, double t, std::uint64_t nfft) {
  // A bad length is refused before the window is cut: both give an absent spectrum.
  if (nfft < 4 || (nfft & (nfft - 1)) != 0) return std::nullopt;
  const auto n = static_cast<std::size_t>(nfft);
  const auto window = pcm_window(pcm, t, n);
  if (!window) return std::nullopt;
  std::vector<double> re(n);
  std::vector<double> im(n);
  if (!windowed_fft(*window, PsdWindow::Hann, re, im)) return std::nullopt;
  // Σ w_i of the symmetric Hann window 0.5 − 0.5 cos(2π i / (n − 1)) over i = 0 … n − 1: the
  // cosines sum to 0 over the period i = 0 … n − 2 and the last one is 1, so Σ w_i = (n − 1) / 2
  // exactly. Half of it makes a full-scale sine read 0 dB at its bin.
  const double normaliser = (static_cast<double>(n) - 1.0) / 4.0;
  return spectrum_to_db(re, im, normaliser, 1, n / 2);
}

}  // namespace vexo
