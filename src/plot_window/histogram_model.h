#pragma once
// The histogram view's per-curve distributions, recomputed only when what they depend on
// changes, and the arithmetic the view draws them with.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace vexo {

struct HistogramCache {
  std::vector<float> fractions;  // per bin, share of the counted samples
  std::size_t channel = std::numeric_limits<std::size_t>::max();  // key
  std::size_t bins = 0;                                           // key
  double period_start = 0.0;  // key, bits; -inf when not following
  double period_end = 0.0;    // key, bits; +inf when not following
  std::size_t values = 0;     // key
  std::uint64_t data_version = 0;  // key: a new filter or calibration of equal length
  double min = 0.0;
  double max = 1.0;
  double duration = 0.0;  // s between the first and last sample of the range
};

}  // namespace vexo
