#pragma once
// The value ranges a plot scales its y axis to: the whole series' range and mean, and the
// automatic range of what a view shows, for one curve or for curves sharing an axis.

#include <optional>
#include <span>

#include "analysis/min_max_pyramid.h"
#include "analysis/series_range.h"

namespace vexo {

// Range and mean of every finite value of a series. A series without a finite value, or
// whose finite values are all equal, gets the range (0, 1); the mean is 0 without a finite
// value.
struct SeriesSummary {
  double full_min = 0.0;
  double full_max = 1.0;
  double mean = 0.0;
  // The value of a series whose finite values are all equal (its range stays (0, 1)).
  std::optional<double> flat;
  bool operator==(const SeriesSummary&) const = default;
};
SeriesSummary summarize_series(std::span<const double> values);

// Finite range of the samples inside the view (no extra sample on either side), (+∞, −∞)
// when there is none; the pyramid form answers without walking the view.
ValueRange view_value_range(std::span<const double> times, std::span<const double> values,
                            double t0, double t1, double shift);
ValueRange view_value_range(const MinMaxPyramid& pyramid, std::span<const double> times,
                            std::span<const double> values, double t0, double t1, double shift);

// The automatic range of one curve: its visible range, widened around a flat line by
// max(5 % of the value, 0.5) on each side; its full range when nothing finite is visible.
ValueRange auto_visible_range(ValueRange visible, ValueRange full);

// The automatic range of curves sharing an axis: the union of the visible ranges of the shown
// curves, widened as for one curve; when nothing is visible, the union of the full ranges of
// all the window's curves (hidden ones too), else (0, 1).
ValueRange shared_visible_range(std::span<const ValueRange> shown_visible,
                                std::span<const ValueRange> all_full);

}  // namespace vexo
