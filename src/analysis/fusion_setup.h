#pragma once
// The fusion set-up proposed when a session is installed: each input is taken from the first
// channel name of the known logger families that the session has, with the factor that
// brings its values to SI units; every tuning value keeps its default.

#include <optional>
#include <span>
#include <string_view>

#include "data/dataset.h"
#include "data/fusion_config.h"

namespace vexo {

// A channel name an input may come from, and the factor applied to its values.
struct InputCandidate {
  std::string_view name;
  double mult = 1.0;
};

// The first candidate, in the given order, that some channel of `ds` is named exactly
// after; absent when none is.
std::optional<InputRef> first_present_input(const Dataset& ds,
                                            std::span<const InputCandidate> candidates);

// The default fusion settings of the session: mode MonoAntenna, inputs from the channel
// names (an input without a channel has none, with its first candidate's factor), defaults
// elsewhere.
FusionConfig find_imu_channels(const Dataset& ds);

}  // namespace vexo
