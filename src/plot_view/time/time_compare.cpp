/*
 * Turns one curve and one compared selection into plot points. The samples come from
 * trace_samples, the vertical datum from rezero_value and the shared scale from
 * comparison_value_range; map_entry_points then combines them with the x conversion. The functions
 * keep no state of their own, and the two x conversions undo each other only when both are given
 * the same pair table.
 */
#include "plot_view/time/time_compare.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexo {
namespace {

// Indices [begin, end) of the times within [a, b], found by binary search, so the times must be
// ascending. The second search starts at the first hit, which makes the range empty rather than
// reversed when b < a. Times 0, 1, 2, 3 with a = 1 and b = 2 give {1, 3}.
IndexRange span_window(std::span<const double> times, std::size_t n, double a, double b) {
  const auto first = std::lower_bound(times.begin(), times.begin() + n, a);
  const auto last = std::upper_bound(first, times.begin() + n, b);
  return {static_cast<std::size_t>(first - times.begin()),
          static_cast<std::size_t>(last - times.begin())};
}

}  // namespace

std::optional<TraceSamples> trace_samples(const PlotCurve& curve, const Dataset& data,
                                          const ComparedTrace& trace) {
  if (!trace.dataset || curve.channel >= data.channels.size()) return std::nullopt;
  const Dataset& ds = *trace.dataset;
  const auto index = find_channel_exact(ds, data.channels[curve.channel].name);
  if (!index) return std::nullopt;
  TraceSamples s;
  s.times = effective_time(ds, ds.channels[*index]);
  // Address and index together identify the curve's own channel; an equal name in another data set
  // still takes the filtered path below.
  if (&ds == &data && *index == curve.channel) {
    s.values = ChannelValues::borrowed(curve_series(curve, data).values);
  } else {
    s.values = channel_display_values(ds, *index, curve.filter);
  }
  return s;
}

bool curve_is_rezeroed(const PlotWindow& window, const Dataset& data, const PlotCurve& curve) {
  if (!window.settings.time.delta_rezero || curve.channel >= data.channels.size()) return false;
  std::string_view name = data.channels[curve.channel].name;
  if (const auto colon = name.rfind(':'); colon != std::string_view::npos)
    name = name.substr(colon + 1);
  return name.starts_with("delta_");
}

double trace_x_of_time(const ComparedTrace& trace, const std::optional<TimeDistanceTable>& pairs,
                       double t) {
  // The table counts time from the selection's start, so start is subtracted before the lookup,
  // and time_offset plays no part. Without a table, start 100, offset 0.5 and t = 103 give x =
  // 3.5.
  if (pairs) return interpolate_sorted(pairs->times, pairs->dists, t - trace.start);
  return t - trace.start + trace.time_offset;
}

double trace_time_of_x(const ComparedTrace& trace, const std::optional<TimeDistanceTable>& pairs,
                       double x) {
  if (pairs) return trace.start + interpolate_sorted(pairs->dists, pairs->times, x);
  return x + trace.start - trace.time_offset;
}

double rezero_value(std::span<const double> times, std::span<const double> values, double s0,
                    double end) {
  const std::size_t n = std::min(times.size(), values.size());
  const IndexRange r = span_window(times, n, s0, end);
  for (std::size_t i = r.begin; i < r.end; ++i) {
    if (std::isfinite(values[i])) return values[i];
  }
  // The datum is subtracted from the values, so 0 leaves the curve where it is.
  return 0.0;
}

std::optional<ValueRange> comparison_value_range(const PlotWindow& window, const Dataset& data,
                                                 std::span<const ComparedTrace> traces) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const PlotCurve& c : window.curves) {
    if (c.hidden || c.channel >= data.channels.size()) continue;
    for (const ComparedTrace& t : traces) {
      if (!t.dataset) continue;
      const auto index = find_channel_exact(*t.dataset, data.channels[c.channel].name);
      if (!index) continue;
      const ChannelValues v = channel_display_values(*t.dataset, *index, c.filter);
      const std::span<const double> times = effective_time(*t.dataset, t.dataset->channels[*index]);
      const std::size_t n = std::min(times.size(), v.values().size());
      const ValueRange r = finite_range(v.values(), span_window(times, n, t.start, t.end));
      lo = std::min(lo, r.low);
      hi = std::max(hi, r.high);
    }
  }
  if (!std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
  // A flat range gets 5 % of its magnitude, at least 0.05, on both sides: a constant 200 gives 190
  // to 210, a constant 0 gives −0.05 to 0.05.
  if (hi - lo < 1e-9) {
    const double p = 0.05 * std::max(std::abs(hi), 1.0);
    lo -= p;
    hi += p;
  }
  return ValueRange{lo, hi};
}

void map_entry_points(const TraceSamples& s, const ComparedTrace& trace,
                      const std::optional<TimeDistanceTable>& pairs, double datum,
                      std::optional<Band> band, ValueRange range,
                      std::vector<fw::plot::Point>& out) {
  out.clear();
  const std::span<const double> values = s.values.values();
  const IndexRange r = span_window(s.times, s.size(), trace.start, trace.end);
  out.reserve(r.size());
  for (std::size_t i = r.begin; i < r.end; ++i) {
    const double y = values[i] - datum;
    out.push_back(
        {trace_x_of_time(trace, pairs, s.times[i]), band ? band_value(y, range, *band) : y});
  }
}

}  // namespace vexo
