#pragma once
// The single-antenna mode over inputs already on the session time base: start fix, forward
// pass, smoother, output channels.

#include <cstddef>
#include <optional>
#include <vector>

#include "data/dataset.h"
#include "fusion/fusion_inputs.h"
#include "fusion_mono/mono_state.h"

namespace vexo::fusion {

// Which history the forward pass keeps: the slim one the mode runs on, or every value of
// every sample, the reference the slim one must match.
enum class MonoHistoryForm { Slim, Stored };

struct MonoRun {
  std::vector<Channel> channels;     // the fourteen `fused_` channels, or none
  std::optional<std::size_t> start;  // the start sample, when the filter ran
};

MonoRun run_mono(const FusionInputs& in, const FusionConfig& config,
                 MonoHistoryForm form = MonoHistoryForm::Slim);

}  // namespace vexo::fusion
