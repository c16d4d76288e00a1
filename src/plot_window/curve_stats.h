#pragma once
// Statistics of curves: over a time range for the min/max window and the readouts, and per
// lap for the reports.

#include <cstddef>
#include <string>

#include "plot_window/plot_curve.h"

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

}  // namespace vexo
