#pragma once
// Carries a sampled series over to another list of times by straight-line interpolation
// between neighbouring samples: how channels of different rates are lined up.

#include <span>
#include <vector>

#include "base/samples.h"

namespace vexo {

// One value per target time. NaN before the first and after the last source time (no
// extrapolation) and on every segment that touches a missing (non-finite) sample; a target
// exactly at the last source time takes the last value as it is. Only the first
// min(|source_times|, |source_values|) samples are used.
//
// Both time lists must be ascending: the walk is one forward merge, O(targets + source), and
// its cursor never moves back.
std::vector<double> resample_linear(std::span<const double> source_times,
                                    std::span<const double> source_values,
                                    std::span<const double> target_times);

// The same, written into `out`, whose memory is reused: a list written for the first time
// costs a page fault per page, which for long lists costs more than the interpolation.
void resample_linear_into(std::span<const double> source_times,
                          std::span<const double> source_values,
                          std::span<const double> target_times, std::vector<double>& out);
void resample_linear_into(std::span<const double> source_times,
                          std::span<const double> source_values,
                          std::span<const double> target_times, Samples& out);

}  // namespace vexo
