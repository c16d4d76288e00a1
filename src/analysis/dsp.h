#pragma once
// The smoothing filters that channels, plot curves, lap triggers and formulas share. Each
// works on a copy and returns a new series as long as the values; a missing sample is NaN,
// and ±infinity counts as missing too.
//
// The time base is in seconds and non-decreasing. When it is shorter than the values, the
// samples that have no time are left NaN: they cannot be placed, so nothing is made up
// for them.

#include <span>
#include <vector>

#include "data/filter.h"

namespace vexo {

// Dispatches on the variant; `FilterNone` gives a plain copy.
std::vector<double> apply_filter(const Filter& filter, std::span<const double> times,
                                 std::span<const double> values);

// First-order causal low-pass with time constant 1 / (2π · cutoff_hz). A cut-off that is not
// positive (or is NaN) gives an unchanged copy.
std::vector<double> low_pass_filter(std::span<const double> times, std::span<const double> values,
                                    double cutoff_hz);

// Centred mean of the finite values whose times lie within ± window_ms / 2 of each sample,
// ends included. A window that is not positive (or is NaN) gives an
// unchanged copy.
std::vector<double> moving_average_filter(std::span<const double> times,
                                          std::span<const double> values, double window_ms);

}  // namespace vexo
