/*
 * Stores the forward pass compactly and smooths it backward, one segment between checkpoints at a
 * time, from the last to the first. For each segment a forward sweep rebuilds the covariances,
 * then a backward sweep overwrites filtered states with smoothed ones. The sweeps must keep that
 * order, since the first reads filtered states that the second replaces.
 */
#include "fusion_mono/mono_history.h"

#include "fusion_mono/mono_propagation.h"
#include "fusion_mono/mono_smoother.h"

namespace vexo::fusion {

namespace {

// Fifteen rows of 15, 14, … 1 values make 120; `unpack_upper` reads them in the same order.
void pack_upper(const Mat15& P, std::array<double, 120>& out) {
  std::size_t n = 0;
  for (int r = 0; r < 15; ++r) {
    for (int c = r; c < 15; ++c) out[n++] = P(r, c);
  }
}

Mat15 unpack_upper(const std::array<double, 120>& in) {
  Mat15 P;
  std::size_t n = 0;
  for (int r = 0; r < 15; ++r) {
    for (int c = r; c < 15; ++c) P(r, c) = P(c, r) = in[n++];
  }
  return P;
}

// Entry k's backward-step inputs: Φ[k], P_upd[k − 1] and P_pred[k].
struct RebuiltStep {
  Mat15 phi, P_prev, P_pred;
};

}  // namespace

void SlimHistory::record(const ForwardStep& step) {
  states_.push_back(step.x_upd);
  // The first entry makes a checkpoint too, so each later entry has one to rebuild from.
  if (step.fix || checkpoints_.empty() || step.k - checkpoints_.back().k >= kMonoSegment) {
    MonoCheckpoint& c = checkpoints_.emplace_back();
    c.k = step.k;
    c.x_pred = step.x_pred;
    pack_upper(step.P_upd, c.P_upd);
  }
}

std::vector<NominalState> smooth_history(SlimHistory&& history, const FusionInputs& in,
                                         std::size_t f, const MonoConfig& config) {
  std::vector<NominalState> states = std::move(history.states());
  const std::deque<MonoCheckpoint>& checkpoints = history.checkpoints();
  if (states.empty()) return states;
  // Enough for the longest segment: checkpoints lie at most 32 entries apart, so j − a − 1 ends at
  // 31.
  std::vector<RebuiltStep> rebuilt(kMonoSegment);
  // Entry k's filtered state, kept while its slot already holds the smoothed one.
  NominalState filtered_k = states.back();
  for (std::size_t s = checkpoints.size(); s-- > 0;) {
    const std::size_t a = checkpoints[s].k;
    const bool closed = s + 1 < checkpoints.size();
    const std::size_t b = closed ? checkpoints[s + 1].k : states.size() - 1;
    // Starts after the updates at a. No fix falls strictly between a and b, so prediction alone
    // carries it on, and at b it gives the covariance before that entry's updates.
    Mat15 P = unpack_upper(checkpoints[s].P_upd);
    for (std::size_t j = a + 1; j <= b; ++j) {
      RebuiltStep& r = rebuilt[j - a - 1];
      const double dt = mono_step(in.t, f + j, f);
      r.phi = mono_transition(states[j - 1], imu_at(in.imu, f + j), dt);
      r.P_prev = P;
      r.P_pred = predict_covariance(P, r.phi, config, dt);
      P = r.P_pred;
    }
    for (std::size_t k = b; k > a; --k) {
      const RebuiltStep& r = rebuilt[k - a - 1];
      // Only the closing checkpoint can have a prediction that differs from its filtered state;
      // elsewhere the two are equal, and the saved filtered state serves.
      const NominalState& x_pred = closed && k == b ? checkpoints[s + 1].x_pred : filtered_k;
      const NominalState x_upd_prev = states[k - 1];
      const auto xs = smooth_step(x_upd_prev, r.P_prev, r.phi, x_pred, r.P_pred, states[k]);
      filtered_k = x_upd_prev;
      // When the step yields nothing, the entry keeps its filtered state and the sweep goes on
      // from there.
      if (xs) states[k - 1] = *xs;
    }
  }
  return states;
}

}  // namespace vexo::fusion
