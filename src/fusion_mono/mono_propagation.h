#pragma once
// The single-antenna filter's prediction: the time step, the strapdown integration of one IMU
// sample and the covariance's transition. The smoother calls the same functions to rebuild
// what the forward pass did not keep, so both see the same bits.

#include <cstddef>
#include <span>

#include "fusion/fusion_inputs.h"
#include "fusion_mono/mono_state.h"

namespace vexo::fusion {

// The step that leads to sample i (at the start sample f, the step after it), held within
// [1e-4, 1] s: a repeated time stamp still moves the filter, a gap does not blow it up.
double mono_step(std::span<const double> t, std::size_t i, std::size_t f);

// Sample i of the IMU inputs, 0 where an input is absent or not finite.
ImuSample imu_at(const ImuSeries& imu, std::size_t i);

// Φ = I + A Δt + ½ (A Δt)² of the error model at state `x` (before its strapdown step).
Mat15 mono_transition(const NominalState& x, const ImuSample& m, double dt);

// Φ P Φᵀ + Q, exactly symmetric, for a Φ made by mono_transition (its zero blocks are not
// read).
Mat15 predict_covariance(const Mat15& P, const Mat15& phi, const MonoConfig& config, double dt);

// One strapdown step of the nominal state on flat ground with a constant gravity.
void strapdown(NominalState& x, const ImuSample& m, double dt);

}  // namespace vexo::fusion
