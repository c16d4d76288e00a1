#include "analysis/decimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/saturate.h"

namespace vexo {
namespace {

// Samples per column above which the range is decimated rather than copied.
constexpr std::size_t kPointsPerColumn = 4;

// The reference finds each column's end and extremes by walking it.
struct WalkColumns {
  std::span<const double> values;

  std::size_t column_end(std::span<const double> times, std::size_t i, std::size_t end,
                         double end_time, std::size_t /*guess*/) const {
    std::size_t j = i + 1;
    while (j < end && times[j] <= end_time) ++j;
    return j;
  }
  RangeExtremes extremes(IndexRange column) const { return scan_extremes(values, column); }
  ValueRange visible(IndexRange range) const { return finite_range(values, range); }
};

// The pyramid finds the end by a search that starts at the index where evenly spaced times
// would put it and gallops away from there: for a regular recording the guess is right and a
// column costs a couple of reads of the time base, however many samples it holds (a plain
// galloping search from the column's start misses the cache about twice per doubling).
// For ascending times it stops where the walk stops.
struct PyramidColumns {
  const MinMaxPyramid& pyramid;
  std::span<const double> values;

  std::size_t column_end(std::span<const double> times, std::size_t i, std::size_t end,
                         double end_time, std::size_t guess) const {
    const auto in_column = [&](std::size_t j) { return times[j] <= end_time; };
    std::size_t lo = i + 1;  // the end lies in [lo, hi]
    std::size_t hi = end;
    const std::size_t g = std::clamp(guess, lo, hi);
    if (g < hi && in_column(g)) {
      lo = g + 1;
      for (std::size_t step = 1;; step *= 2) {
        const std::size_t probe = lo + step - 1;
        if (probe >= hi) break;
        if (!in_column(probe)) {
          hi = probe;
          break;
        }
        lo = probe + 1;
      }
    } else {
      hi = g;
      for (std::size_t step = 1; hi - lo >= step; step *= 2) {
        const std::size_t probe = hi - step;
        if (in_column(probe)) {
          lo = probe + 1;
          break;
        }
        hi = probe;
      }
    }
    const auto first = times.begin();
    return static_cast<std::size_t>(
        std::partition_point(first + static_cast<std::ptrdiff_t>(lo),
                             first + static_cast<std::ptrdiff_t>(hi),
                             [end_time](double t) { return t <= end_time; }) -
        first);
  }
  RangeExtremes extremes(IndexRange column) const {
    return pyramid_extremes(pyramid, values, column);
  }
  ValueRange visible(IndexRange range) const {
    return extreme_values(values, pyramid_extremes(pyramid, values, range));
  }
};

template <class Columns>
Decimation decimate_with(const Columns& columns, std::span<const double> times,
                         std::span<const double> values, const DecimationRequest& request) {
  const IndexRange range =
      padded_view_index_range(times, values, request.t0, request.t1, request.shift);
  const double s = request.shift;
  const unsigned c = decimation_columns(request.width);
  Decimation out;
  const auto point = [&](std::size_t i) { return CurvePoint{times[i] + s, values[i]}; };

  if (range.size() <= kPointsPerColumn * c) {
    out.points.reserve(range.size());
    for (std::size_t i = range.begin; i < range.end; ++i) out.points.push_back(point(i));
    const ValueRange visible = finite_range(values, range);
    out.visible_min = visible.low;
    out.visible_max = visible.high;
    return out;
  }

  const double begin_time = times[range.begin];
  const double span = std::max(times[range.end - 1] - begin_time, 0x1p-52);
  const double cols = static_cast<double>(c);
  const double last_offset = static_cast<double>(range.size() - 1);
  out.points.reserve(static_cast<std::size_t>(c) * (kPointsPerColumn + 1));
  for (std::size_t i = range.begin; i < range.end;) {
    // Kept in floating point: a time that is not finite gives a NaN column, which must not
    // be converted to an integer.
    const double k = std::floor(std::min((times[i] - begin_time) / span * cols, cols - 1.0));
    const double end_time = (k + 1.0) * span / cols + begin_time;
    // Where the column would end if the samples were evenly spaced over the range.
    const std::size_t guess =
        range.begin + saturating_cast<std::size_t>((end_time - begin_time) / span * last_offset) +
        1;
    const std::size_t next = columns.column_end(times, i, range.end, end_time, guess);
    const std::size_t last = next - 1;
    const RangeExtremes ext = columns.extremes({i, next});
    const std::size_t lo = ext.min_index == kNoIndex ? i : ext.min_index;
    const std::size_t hi = ext.max_index == kNoIndex ? i : ext.max_index;
    const std::array<std::size_t, 4> order{i, std::min(lo, hi), std::max(lo, hi), last};
    out.points.push_back(point(order[0]));
    for (std::size_t j = 1; j < order.size(); ++j) {
      if (order[j] != order[j - 1]) out.points.push_back(point(order[j]));
    }
    if (ext.has_missing)
      out.points.push_back({times[last] + s, std::numeric_limits<double>::quiet_NaN()});
    i = next;
  }
  const ValueRange visible = columns.visible(range);
  out.visible_min = visible.low;
  out.visible_max = visible.high;
  return out;
}

}  // namespace

unsigned decimation_columns(unsigned width) {
  return std::clamp(width, kMinDecimationColumns, kMaxDecimationColumns);
}

Decimation decimate_series_direct(std::span<const double> times, std::span<const double> values,
                                  const DecimationRequest& request) {
  return decimate_with(WalkColumns{values}, times, values, request);
}

Decimation decimate_series(const MinMaxPyramid& pyramid, std::span<const double> times,
                           std::span<const double> values, const DecimationRequest& request) {
  if (pyramid.value_count != values.size()) return decimate_series_direct(times, values, request);
  return decimate_with(PyramidColumns{pyramid, values}, times, values, request);
}

}  // namespace vexo
