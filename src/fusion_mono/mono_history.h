#pragma once
// What the forward pass keeps for the smoother, and the smoother over it.
//
// A sample without a new fix changes neither state nor covariance after its prediction, and
// its transition follows from the state before it and the IMU sample: so the history keeps
// one filtered state per sample, and the covariance (its upper triangle: it is exactly
// symmetric) with the predicted state only at checkpoints, at every new fix and at least every
// `kMonoSegment` samples. The smoother rebuilds a segment's transitions and covariances from
// its checkpoint with the forward pass's own functions, so it sees the same bits as if all
// had been kept. The smoothed covariances are never formed: no output reads them.

#include <array>
#include <cstddef>
#include <deque>
#include <vector>

#include "fusion/fusion_inputs.h"
#include "fusion_mono/mono_forward.h"

namespace vexo::fusion {

inline constexpr std::size_t kMonoSegment = 32;

struct MonoCheckpoint {
  std::size_t k = 0;
  NominalState x_pred;
  std::array<double, 120> P_upd{};  // upper triangle, row by row
};

class SlimHistory final : public ForwardSink {
 public:
  explicit SlimHistory(std::size_t entries) { states_.reserve(entries); }
  void record(const ForwardStep& step) override;

  std::vector<NominalState>& states() { return states_; }
  const std::deque<MonoCheckpoint>& checkpoints() const { return checkpoints_; }

 private:
  std::vector<NominalState> states_;  // filtered
  std::deque<MonoCheckpoint> checkpoints_;
};

// The smoothed state of every entry, computed in place of the filtered ones. `in`, `f` and
// `config` are the forward pass's.
std::vector<NominalState> smooth_history(SlimHistory&& history, const FusionInputs& in,
                                         std::size_t f, const MonoConfig& config);

}  // namespace vexo::fusion
