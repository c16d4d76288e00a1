#include "audio_pcm/audio_pcm.h"

#include <cmath>

#include "base/saturate.h"

namespace vexo {

std::optional<std::vector<double>> pcm_window(const AudioPcm& pcm, double t, std::size_t n) {
  const auto centre = saturating_cast<std::int64_t>(std::round(pcm.rate * (t - pcm.t0)));
  // a = centre - n/2 must lie in [0, size - n]; the comparisons are arranged so that no
  // subtraction can wrap, whatever the centre or n.
  if (centre < 0) return std::nullopt;
  const auto c = static_cast<std::uint64_t>(centre);
  const std::uint64_t half = n / 2;
  const std::size_t size = pcm.samples.size();
  if (c < half || n > size || c - half > size - n) return std::nullopt;
  const auto first = pcm.samples.begin() + static_cast<std::ptrdiff_t>(c - half);
  std::vector<double> window(n);
  for (std::size_t i = 0; i < n; ++i) window[i] = first[static_cast<std::ptrdiff_t>(i)] / 32768.0;
  return window;
}

}  // namespace vexo
