#pragma once
// Statistics of a series over a time range, as the min/max window and the curve list show
// them.

#include <cstddef>
#include <optional>
#include <span>

namespace vexo {

struct RangeStats {
  std::size_t count = 0;  // finite values
  double min = 0.0;
  double min_time = 0.0;  // display time (sample time + shift) of the first minimum
  double max = 0.0;
  double max_time = 0.0;  // display time of the first maximum
  double mean = 0.0;
  double mean_abs = 0.0;
  double std_dev = 0.0;  // population standard deviation
  bool operator==(const RangeStats&) const = default;
};

// Over the finite values of the samples whose display time lies in [t0, t1], or of every
// sample with `whole_data`. Absent when there is no finite value.
std::optional<RangeStats> range_stats(std::span<const double> times, std::span<const double> values,
                                      double t0, double t1, double shift, bool whole_data);

}  // namespace vexo
