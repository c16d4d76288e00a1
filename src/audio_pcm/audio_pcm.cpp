#include "audio_pcm/audio_pcm.h"

#include <cmath>
#include <limits>

namespace vexo {

namespace {

// Rounded half away from zero; NaN is 0 and values beyond the range saturate.
std::int64_t saturating_round(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

}  // namespace

std::optional<std::vector<double>> pcm_window(const AudioPcm& pcm, double t, std::size_t n) {
  const std::size_t count = pcm.samples.size();
  if (n > count) return std::nullopt;
  const std::int64_t c = saturating_round(static_cast<double>(pcm.rate) * (t - pcm.t0));
  const auto half = static_cast<std::int64_t>(n / 2);
  // Compared before subtracting, so that a saturated centre cannot overflow.
  if (c < half) return std::nullopt;
  const auto a = static_cast<std::uint64_t>(c - half);
  if (a > count - n) return std::nullopt;
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<double>(pcm.samples[a + i]) / 32768.0;
  }
  return out;
}

}  // namespace vexo
