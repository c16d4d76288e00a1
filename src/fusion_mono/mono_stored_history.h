#pragma once
// The history in its plain form, every prediction and estimate with its covariances and
// transition, and the smoother over it: 707 numbers a sample. The mode runs on the slim
// history (mono_history.h); this form stands beside it as the reference it must match bit
// for bit and as the yardstick of its memory.

#include <vector>

#include "fusion_mono/mono_forward.h"

namespace vexo::fusion {

struct StoredSample {
  NominalState x_pred, x_upd;
  Mat15 P_pred, P_upd, phi;
};

class StoredHistory final : public ForwardSink {
 public:
  explicit StoredHistory(std::size_t entries) { samples_.reserve(entries); }
  void record(const ForwardStep& step) override {
    samples_.push_back({step.x_pred, step.x_upd, step.P_pred, step.P_upd, step.phi});
  }
  const std::vector<StoredSample>& samples() const { return samples_; }

 private:
  std::vector<StoredSample> samples_;
};

std::vector<NominalState> smooth_stored_history(const StoredHistory& history);

}  // namespace vexo::fusion
