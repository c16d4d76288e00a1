#pragma once
// The single-antenna forward pass: from the first usable fix to the end of the session, one
// prediction per sample and the fix's updates where the receiver wrote a new fix. What each
// sample leaves goes to a sink, which keeps what its smoother needs.

#include <cstddef>
#include <optional>

#include "fusion/fusion_inputs.h"
#include "fusion_mono/mono_gnss_fix.h"
#include "fusion_mono/mono_state.h"

namespace vexo::fusion {

// What one sample left. On a sample without a new fix the predicted and updated values are
// the same objects.
struct ForwardStep {
  std::size_t k;  // entry number: time-base sample f + k
  const NominalState& x_pred;
  const NominalState& x_upd;
  const Mat15& P_pred;
  const Mat15& P_upd;
  const Mat15& phi;  // the transition into this sample
  bool fix;          // a new fix came at this sample
  unsigned updates;  // the MonoUpdate bits applied
  double straight_timer;
};

class ForwardSink {
 public:
  virtual ~ForwardSink() = default;
  virtual void record(const ForwardStep& step) = 0;
};

// The first usable fix, or none.
std::optional<std::size_t> mono_start_sample(const FusionInputs& in);

// The filter at start sample f: level, heading the GPS course when the car moves, and the
// starting uncertainties.
MonoFilter initial_mono_filter(const FusionInputs& in, const FusionConfig& config, std::size_t f);

// Runs samples f … n − 1 into `sink`; returns the filter as it ends.
MonoFilter run_forward(const FusionInputs& in, const FusionConfig& config, std::size_t f,
                       const MonoOrigin& origin, ForwardSink& sink);

}  // namespace vexo::fusion
