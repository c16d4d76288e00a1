#include "analysis/decimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "base/saturate.h"

namespace vexo {
namespace {

// Samples per column above which the range is decimated rather than copied.
constexpr std::size_t kPointsPerColumn = 4;

// The columns of a decimated range as the walk defines them: the column of a sample follows
// from its time, and ends after the last sample not later than the column's end time.
struct ColumnGrid {
  IndexRange range;
  double begin_time;
  double span;
  double cols;
  double last_offset;

  ColumnGrid(std::span<const double> times, IndexRange r, unsigned c)
      : range(r),
        begin_time(times[r.begin]),
        span(std::max(times[r.end - 1] - begin_time, 0x1p-52)),
        cols(static_cast<double>(c)),
        last_offset(static_cast<double>(r.size() - 1)) {}

  // Kept in floating point: a time that is not finite gives a NaN column, which must not be
  // converted to an integer.
  double column_of(double t) const {
    return std::floor(std::min((t - begin_time) / span * cols, cols - 1.0));
  }
  double end_time(double k) const { return (k + 1.0) * span / cols + begin_time; }
  // Where a column ending at `end` would end if the samples were evenly spaced over the range.
  std::size_t even_guess(double end) const {
    return range.begin + saturating_cast<std::size_t>((end - begin_time) / span * last_offset) + 1;
  }
};

std::size_t walk_column_end(std::span<const double> times, std::size_t i, std::size_t end,
                            double end_time) {
  std::size_t j = i + 1;
  while (j < end && times[j] <= end_time) ++j;
  return j;
}

// The same end by a search that starts at the index where evenly spaced times would put it
// and gallops away from there: for a regular recording the guess is right and a column costs a
// couple of reads of the time base, however many samples it holds (a plain galloping search
// from the column's start misses the cache about twice per doubling). For ascending times it
// stops where the walk stops.
std::size_t search_column_end(std::span<const double> times, std::size_t i, std::size_t end,
                              double end_time, std::size_t guess) {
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

// The points of column [i, next): first, minimum, maximum and last index in index order,
// each once, then a gap point when a value was not finite. `value_of` gives the value of an
// index, which for the extremes may come from where they were found.
template <class ValueOf>
void emit_column(std::span<const double> times, double s, std::size_t i, std::size_t next,
                 const RangeExtremes& ext, const ValueOf& value_of, std::vector<CurvePoint>& out) {
  const std::size_t last = next - 1;
  const std::size_t lo = ext.min_index == kNoIndex ? i : ext.min_index;
  const std::size_t hi = ext.max_index == kNoIndex ? i : ext.max_index;
  const std::array<std::size_t, 4> order{i, std::min(lo, hi), std::max(lo, hi), last};
  out.push_back({times[order[0]] + s, value_of(order[0])});
  for (std::size_t j = 1; j < order.size(); ++j) {
    if (order[j] != order[j - 1]) out.push_back({times[order[j]] + s, value_of(order[j])});
  }
  if (ext.has_missing) out.push_back({times[last] + s, std::numeric_limits<double>::quiet_NaN()});
}

// The index range and column count of a request. The output is emptied; a range of at most
// four samples per column is copied into it whole, and then nothing is left to decimate.
struct Columns {
  IndexRange range;
  double shift = 0.0;
  unsigned count = 0;
  bool copied = false;
};

Columns start_decimation(std::span<const double> times, std::span<const double> values,
                         const DecimationRequest& request, Decimation& out) {
  out.points.clear();
  out.visible_min = std::numeric_limits<double>::infinity();
  out.visible_max = -std::numeric_limits<double>::infinity();
  Columns cols{padded_view_index_range(times, values, request.t0, request.t1, request.shift),
               request.shift, decimation_columns(request.width)};
  const IndexRange range = cols.range;
  if (range.size() > kPointsPerColumn * cols.count) {
    out.points.reserve(static_cast<std::size_t>(cols.count) * (kPointsPerColumn + 1));
    return cols;
  }
  out.points.reserve(range.size());
  for (std::size_t i = range.begin; i < range.end; ++i)
    out.points.push_back({times[i] + cols.shift, values[i]});
  const ValueRange visible = finite_range(values, range);
  out.visible_min = visible.low;
  out.visible_max = visible.high;
  cols.copied = true;
  return cols;
}

// The reference: every column found and scanned by walking its samples.
void decimate_by_walking(std::span<const double> times, std::span<const double> values,
                         const DecimationRequest& request, Decimation& out) {
  const Columns cols = start_decimation(times, values, request, out);
  if (cols.copied) return;
  const IndexRange range = cols.range;
  const double s = cols.shift;
  const ColumnGrid grid(times, range, cols.count);
  const auto value_of = [&](std::size_t j) { return values[j]; };
  for (std::size_t i = range.begin; i < range.end;) {
    const double end_time = grid.end_time(grid.column_of(times[i]));
    const std::size_t next = walk_column_end(times, i, range.end, end_time);
    emit_column(times, s, i, next, scan_extremes(values, {i, next}), value_of, out.points);
    i = next;
  }
  const ValueRange visible = finite_range(values, range);
  out.visible_min = visible.low;
  out.visible_max = visible.high;
}

// Columns handled per batch: their boundaries first, then their extremes, then their points.
// The boundaries of a batch are known before any of its columns is queried, so the data of
// the columns a few places ahead can be asked for while the current one is worked on: with a
// long recording nearly every read misses the cache, and the batches let those misses overlap
// instead of following one another column by column.
constexpr std::size_t kBatchColumns = 128;
// How far ahead the time base is fetched for the boundary searches, and the extremes' data
// for the queries.
constexpr double kBoundaryLead = 16.0;
constexpr std::size_t kQueryLead = 12;

// One series of a group decimated over a shared time base: its pyramid, values and output.
struct GroupMember {
  const MinMaxPyramid* pyramid;
  std::span<const double> values;
  Decimation* out;
  PyramidNode all;  // extremes over the whole range
};

// The columns' boundaries depend only on the time base, the range and the column count, so
// the series of a group find them once per batch, then each queries its own pyramid for them.
void decimate_group_by_pyramid(std::span<const double> times, IndexRange range, double s,
                               unsigned count, std::span<GroupMember> members) {
  const ColumnGrid grid(times, range, count);
  const double samples_per_column = grid.last_offset / grid.cols;

  std::array<std::size_t, kBatchColumns + 1> bounds;
  std::array<PyramidNode, kBatchColumns> found;
  for (std::size_t i = range.begin; i < range.end;) {
    std::size_t n = 0;
    bounds[0] = i;
    for (; n < kBatchColumns && i < range.end; ++n) {
      const double k = grid.column_of(times[i]);
      if (k + kBoundaryLead < grid.cols) {
        // Only a hint: products instead of the exact quotients keep it off the column's path.
        const auto ahead =
            range.begin + static_cast<std::size_t>((k + kBoundaryLead + 1.0) * samples_per_column);
        if (ahead < range.end) __builtin_prefetch(&times[ahead]);
      }
      const double end_time = grid.end_time(k);
      i = search_column_end(times, i, range.end, end_time, grid.even_guess(end_time));
      bounds[n + 1] = i;
    }
    for (GroupMember& m : members) {
      const MinMaxPyramid& pyramid = *m.pyramid;
      const std::span<const double> values = m.values;
      for (std::size_t j = 0; j < std::min(n, kQueryLead); ++j)
        prefetch_pyramid_range(pyramid, values, {bounds[j], bounds[j + 1]});
      for (std::size_t j = 0; j < n; ++j) {
        if (j + kQueryLead < n)
          prefetch_pyramid_range(pyramid, values,
                                 {bounds[j + kQueryLead], bounds[j + kQueryLead + 1]});
        const PyramidNode& node = found[j] =
            pyramid_range_node(pyramid, values, {bounds[j], bounds[j + 1]});
        if (node.min_index != kNoIndex) {
          __builtin_prefetch(&times[node.min_index]);
          __builtin_prefetch(&times[node.max_index]);
        }
        merge_pyramid_nodes(m.all, node);
      }
      for (std::size_t j = 0; j < n; ++j) {
        const PyramidNode& node = found[j];
        // The extremes' values come with them, so their samples need not be read again.
        const auto value_of = [&](std::size_t idx) {
          return idx == node.min_index   ? node.min_value
                 : idx == node.max_index ? node.max_value
                                         : values[idx];
        };
        emit_column(times, s, bounds[j], bounds[j + 1],
                    {node.min_index, node.max_index, node.has_missing}, value_of, m.out->points);
      }
    }
  }
  for (GroupMember& m : members) {
    m.out->visible_min = m.all.min_value;
    m.out->visible_max = m.all.max_value;
  }
}

void decimate_by_pyramid(const MinMaxPyramid& pyramid, std::span<const double> times,
                         std::span<const double> values, const DecimationRequest& request,
                         Decimation& out) {
  const Columns cols = start_decimation(times, values, request, out);
  if (cols.copied) return;
  GroupMember one{&pyramid, values, &out, {}};
  decimate_group_by_pyramid(times, cols.range, cols.shift, cols.count, {&one, 1});
}

}  // namespace

unsigned decimation_columns(unsigned width) {
  return std::clamp(width, kMinDecimationColumns, kMaxDecimationColumns);
}

Decimation decimate_series_direct(std::span<const double> times, std::span<const double> values,
                                  const DecimationRequest& request) {
  Decimation out;
  decimate_by_walking(times, values, request, out);
  return out;
}

Decimation decimate_series(const MinMaxPyramid& pyramid, std::span<const double> times,
                           std::span<const double> values, const DecimationRequest& request) {
  Decimation out;
  decimate_series_into(pyramid, times, values, request, out);
  return out;
}

void decimate_series_direct_into(std::span<const double> times, std::span<const double> values,
                                 const DecimationRequest& request, Decimation& out) {
  decimate_by_walking(times, values, request, out);
}

void decimate_series_into(const MinMaxPyramid& pyramid, std::span<const double> times,
                          std::span<const double> values, const DecimationRequest& request,
                          Decimation& out) {
  if (pyramid.value_count != values.size()) {
    decimate_by_walking(times, values, request, out);
    return;
  }
  decimate_by_pyramid(pyramid, times, values, request, out);
}

void decimate_series_group_into(std::span<const double> times, const DecimationRequest& request,
                                std::span<const SeriesDecimation> series) {
  std::vector<GroupMember> members;
  members.reserve(series.size());
  std::optional<Columns> first;  // the columns of the group's first series
  for (const SeriesDecimation& one : series) {
    const Columns cols = start_decimation(times, one.values, request, *one.out);
    if (cols.copied) continue;
    if (one.pyramid == nullptr || one.pyramid->value_count != one.values.size()) {
      decimate_by_walking(times, one.values, request, *one.out);
    } else if (first && cols.range != first->range) {
      // A series of another length has columns of its own.
      decimate_by_pyramid(*one.pyramid, times, one.values, request, *one.out);
    } else {
      first = cols;
      members.push_back({one.pyramid, one.values, one.out, {}});
    }
  }
  if (!members.empty())
    decimate_group_by_pyramid(times, first->range, first->shift, first->count, members);
}

}  // namespace vexo
