#pragma once
// The PSD view's model: per curve, the Welch density of its series over the chosen period,
// computed on a worker and kept until its key changes.

#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/spectral.h"
#include "plot_window/job_slot.h"

namespace vexo {

// One curve's density and what it was computed for. The curve's data version is part of the
// key, so a filter or calibration change recomputes it. While a new density is computed the
// last one stays on screen.
struct PsdCache {
  std::vector<double> frequencies;  // Hz, ascending
  std::vector<double> densities;    // unit² / Hz
  std::uint64_t channel = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t fft_length = 0;
  double period_start = 0.0;  // compared bit for bit
  double period_end = 0.0;
  PsdWindow window = PsdWindow::Hann;
  std::uint64_t sample_count = 0;
  std::uint64_t data_version = 0;
  JobSlot<PsdResult> job;
};

}  // namespace vexo
