#pragma once
// The single-antenna mode's fourteen output channels from its smoothed states.

#include <cstddef>
#include <span>
#include <vector>

#include "data/dataset.h"
#include "fusion/fusion_inputs.h"
#include "fusion_mono/mono_gnss_fix.h"
#include "fusion_mono/mono_state.h"

namespace vexo::fusion {

// `xs[k]` belongs to time-base sample f + k; samples before f stay NaN. `wx` is the forward
// rate input, integrated for the gyro-only roll. Empty below 3 states. Without a height at the
// origin `fused_alt` stays NaN: a height above an unknown reference is no altitude.
std::vector<Channel> build_mono_channels(std::span<const NominalState> xs, const MonoOrigin& origin,
                                         std::span<const double> t, std::size_t f, const Series& wx,
                                         bool roll_gyro_only);

}  // namespace vexo::fusion
