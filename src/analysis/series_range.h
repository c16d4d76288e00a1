#pragma once
// Index and value ranges of a sampled series (ascending times, values, a missing sample NaN)
// seen through a view [t0, t1] of display time, where display time = sample time + shift.
// The series has n = min(|times|, |values|) samples.

#include <cstddef>
#include <limits>
#include <span>

namespace vexo {

struct IndexRange {
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the last
  std::size_t size() const { return end - begin; }
  bool operator==(const IndexRange&) const = default;
};

struct ValueRange {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  bool operator==(const ValueRange&) const = default;
};

// The samples shown by the view: from the number of times below t0 − shift to the number of
// times at most t1 − shift (never before the start). Binary searches, O(log n). A NaN bound
// excludes nothing.
IndexRange view_index_range(std::span<const double> times, std::span<const double> values,
                            double t0, double t1, double shift);

// The same with one more sample on each side where there is one, so that drawn lines run on
// to the edges of the view.
IndexRange padded_view_index_range(std::span<const double> times, std::span<const double> values,
                                   double t0, double t1, double shift);

// Smallest and largest finite value in the range; (+∞, −∞) when it holds none.
ValueRange finite_range(std::span<const double> values, IndexRange range);

}  // namespace vexo
