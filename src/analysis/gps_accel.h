#pragma once
// Accelerations and road slope derived from the GPS path alone, so that sessions without an
// accelerometer still get longitudinal and lateral loads; and the two general operations they
// are built from: a local least-squares derivative and a channel carried onto other times.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/dataset.h"

namespace vexo {

// One sample per fix of the session's GPS path; all lists have the length of `times`.
struct GpsAccelResult {
  std::vector<double> times;      // s, the path's fix times
  std::vector<double> a_long_g;   // g, the slope's gravity component included
  std::vector<double> a_lat_g;    // g, positive turning left (counter-clockwise from above)
  std::vector<double> slope_pct;  // %, positive uphill, within -35 … +35
  std::optional<std::string> altitude_channel;  // absent: no altitude, the slope is 0
  bool operator==(const GpsAccelResult&) const = default;
};

// Absent when the session has no time samples or no usable GPS path (too few fixes, a track
// of 50 m or less). The dataset is only read.
std::optional<GpsAccelResult> compute_gps_accelerations(const Dataset& ds);

// Stores "gps_a_long", "gps_a_lat" (g) and "gps_slope" (%) as computed channels on their own
// copy of `result.times`; storing again replaces them.
void store_gps_accel_channels(Dataset& ds, const GpsAccelResult& result);

// The least-squares slope of y against x over the samples with x within ±h of each x[i],
// counting only finite y; NaN where fewer than two remain or their x barely spread
// (Σ(x − x̄)² ≤ 1e-12). x must not decrease. min(|x|, |y|) values, in O(n) overall.
std::vector<double> windowed_slope(std::span<const double> x, std::span<const double> y, double h);

// The channel `name` (found with find_channel), calibrated (not filtered) and multiplied by
// `factor`, linearly resampled onto `times` (NaN outside its span). Absent when there is no
// such channel, it has no values, a single one, or not one value per time stamp.
std::optional<std::vector<double>> channel_on_time_base(const Dataset& ds, std::string_view name,
                                                        std::span<const double> times,
                                                        double factor);

}  // namespace vexo
