#pragma once
// The automatic alignment of two selections: the time offset that makes one selection's
// channels match the reference's best, in the least-squares sense, as the time windows would
// show them at the same instant over the reference's whole duration.
//
// A selection sampled at its own time t is shown at t - start + offset. The reference is
// sampled at fixed comparison times; the selection is sampled at the same comparison times for
// each offset tried, on a coarse grid over [-h, +h], then on a fine grid around the best.

#include <cstddef>
#include <span>
#include <vector>

namespace vexo {

inline constexpr std::size_t kAlignSampleCount = 300;  // comparison times, 0 … D inclusive
inline constexpr std::size_t kAlignCoarseOffsets = 401;
inline constexpr std::size_t kAlignFineOffsets = 41;
// Below this many valid sample pairs a channel says too little to count.
inline constexpr std::size_t kAlignMinValidPairs = 150;
inline constexpr double kAlignMinScale = 1e-12;

// One channel present on both sides. The spans are used over their common length and must
// outlive the pair.
struct AlignChannelPair {
  std::span<const double> reference_times;  // s, increasing
  std::span<const double> reference_values;
  std::span<const double> selection_times;  // s, increasing
  std::span<const double> selection_values;
};

// The reference side of one pair, computed once per alignment rather than per offset.
struct ReferenceSamples {
  std::vector<double> values;     // at each sample time, NaN where the reference is undefined
  double scale = kAlignMinScale;  // variance of the finite values, never below the minimum
};

// Linear interpolation over the first min(|times|, |values|) samples; NaN outside them or with
// no sample. Equal bracketing times give the earlier value.
double interpolate_or_nan(std::span<const double> times, std::span<const double> values, double x);

// The values at each sample time + origin.
std::vector<double> sample_at_times(std::span<const double> times, std::span<const double> values,
                                    std::span<const double> sample_times, double origin);

// One entry per pair, in pair order, sampled at reference origin + sample time.
std::vector<ReferenceSamples> prepare_reference_samples(std::span<const AlignChannelPair> pairs,
                                                        std::span<const double> sample_times,
                                                        double reference_origin);

// The mean over the counting channels of the squared difference per valid sample pair,
// divided by the channel's scale; +infinity when no channel reaches the minimum of valid pairs.
double alignment_cost(std::span<const AlignChannelPair> pairs,
                      std::span<const ReferenceSamples> reference,
                      std::span<const double> sample_times, double selection_start, double offset);

// The best offset in seconds: the smallest among equal costs, 0 when nothing can be compared
// (no pair, a duration or half width that is not positive, no channel that ever counts).
// `reference_origin` is the reference's own time shown at comparison time 0.
double auto_align_offset(std::span<const AlignChannelPair> pairs, double reference_origin,
                         double reference_duration, double selection_start, double half_width);

}  // namespace vexo
