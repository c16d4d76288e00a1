#pragma once
// The spectrogram view's model: per curve, the spectrogram of its whole series as an image,
// computed on a worker and kept until its key changes.

#include <cstdint>
#include <memory>

#include "analysis/spectral.h"
#include "plot_window/job_slot.h"

namespace vexo {

// One curve's image and what it was computed for. The texture is the GUI toolkit's, opaque
// here: the view that made it frees it when the last holder drops it. The curve's data
// version is part of the key. While a new image is computed the last one stays on screen.
struct RainfallCache {
  std::shared_ptr<void> texture;
  std::uint64_t channel = 0;
  std::uint64_t fft_length = 0;
  float range_db = 0.0f;  // compared bit for bit
  std::uint64_t sample_count = 0;
  std::uint64_t data_version = 0;
  double sample_rate = 0.0;
  double first_time = 0.0;
  double last_time = 0.0;
  JobSlot<SpectrogramData> job;
};

}  // namespace vexo
