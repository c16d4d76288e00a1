#pragma once
// Statistics of curves: over a time range for the min/max window and the readouts, and per
// lap for the reports.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "data/dataset.h"
#include "plot_model/common/plot_curve.h"

namespace vexo {

struct CurveRangeStats {
  std::string label;
  double min = 0.0;
  double min_time = 0.0;  // display time of the first minimum
  double max = 0.0;
  double max_time = 0.0;  // display time of the first maximum
  double mean = 0.0;
  double mean_abs = 0.0;
  double std_dev = 0.0;
  std::size_t count = 0;  // finite values
  CurveColor color;
  bool operator==(const CurveRangeStats&) const = default;
};

// One (curve, lap): NaN and count 0 when the lap holds no finite sample of the curve.
struct LapCurveStats {
  double min = 0.0;
  double max = 0.0;
  double mean = 0.0;
  std::size_t count = 0;
};

// Over the samples whose display time lies in [t0, t1], or every sample with `whole_data`.
// Absent when the range holds no finite value.
std::optional<CurveRangeStats> curve_range_stats(const Dataset& session, const PlotCurve& curve,
                                                 double t0, double t1, bool whole_data);

// Over the samples whose time lies in [start, end] (the curve's shift does not apply).
LapCurveStats lap_curve_stats(std::span<const double> times, std::span<const double> values,
                              double start, double end);

}  // namespace vexo
