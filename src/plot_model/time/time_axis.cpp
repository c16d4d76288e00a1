/*
 * Turns a window, its data set and the compared traces into one x axis per call. build_time_axis
 * works in a fixed order, each step reading the earlier ones: time range, mode, one table per
 * trace, mapping, then the x range. Without a usable mapping, x is simply time. wheel_zoomed and
 * clamp_view then work on the visible range alone, in whatever unit the caller's ranges share.
 */
#include "plot_model/time/time_axis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/delta_channels.h"

namespace vexo {
namespace {

constexpr double kMinSpan = 1e-6;
constexpr double kEps = 2.220446049250313e-16;

}  // namespace

double time_to_x(const std::optional<XMapping>& mapping, double t) {
  return mapping ? interpolate_sorted(mapping->times, mapping->distances, t) : t;
}

// The lookup of time_to_x with the two lists swapped, so here the distances are the sorted keys.
double x_to_time(const std::optional<XMapping>& mapping, double x) {
  return mapping ? interpolate_sorted(mapping->distances, mapping->times, x) : x;
}

XAxisMode effective_x_mode(const PlotWindow& window) {
  if (window.settings.time.x_dist && window.settings.time.x_axis == XAxisMode::Time)
    return XAxisMode::Distance;
  return window.settings.time.x_axis;
}

XRange full_time_range(const Dataset& data, std::span<const ComparedTrace> traces) {
  if (traces.empty()) {
    // A NaN at either end makes the comparison false, so such a time base also falls back to [0,
    // 1].
    if (!data.time.empty() && data.time.back() > data.time.front())
      return {data.time.front(), data.time.back()};
    return {0.0, 1.0};
  }
  double longest = kMinSpan;
  for (const ComparedTrace& t : traces) {
    const double d = t.end - t.start;
    if (d > longest) longest = d;  // a NaN duration never wins
  }
  return {0.0, longest};
}

std::optional<XMapping> session_distance_mapping(const Dataset& data) {
  const auto index = find_channel_exact(data, "distance");
  if (!index) return std::nullopt;
  const Channel& ch = data.channels[*index];
  const std::span<const double> times = effective_time(data, ch);
  if (ch.values.size() < 2 || ch.values.size() != times.size()) return std::nullopt;
  return XMapping{times, ch.values};
}

TimeAxisFrame build_time_axis(const PlotWindow& window, const Dataset& data,
                              std::span<const ComparedTrace> traces) {
  TimeAxisFrame f;
  f.full_time = full_time_range(data, traces);
  f.mode = effective_x_mode(window);
  // Entries start empty and stay so in Time mode, or in Position mode when the reference has fewer
  // than two points. No mapping is then found below and the axis stays in time.
  f.trace_pairs.resize(traces.size());
  if (f.mode == XAxisMode::Position && !traces.empty() && traces[0].dataset) {
    // Every trace is placed along the first one's path, matched by GPS.
    const Lap lap{0, traces[0].start, traces[0].end, false};
    const DeltaReference reference = build_delta_reference(*traces[0].dataset, lap, std::nullopt);
    if (reference.points.size() >= 2) {
      std::vector<LapSpan> entries;
      entries.reserve(traces.size());
      for (const ComparedTrace& t : traces) entries.push_back({t.dataset, t.start, t.end});
      f.trace_pairs = laps_reference_distance_by_gps(entries, reference);
    }
  } else if (f.mode == XAxisMode::Distance) {
    for (std::size_t i = 0; i < traces.size(); ++i) {
      if (traces[i].dataset)
        f.trace_pairs[i] =
            lap_time_distance_pairs(*traces[i].dataset, traces[i].start, traces[i].end);
    }
  }
  if (!traces.empty()) {
    // The first trace with a non-empty table supplies the mapping for the whole axis. The spans
    // point into f.trace_pairs, so the tables must not change from here on.
    for (const auto& pairs : f.trace_pairs) {
      if (pairs && !pairs->times.empty()) {
        f.mapping = XMapping{pairs->times, pairs->dists};
        break;
      }
    }
  } else if (f.mode == XAxisMode::Distance) {
    f.mapping = session_distance_mapping(data);
  }
  f.position_labels = f.mapping && f.mode == XAxisMode::Position;

  // The range covers the longest trace, not only the one behind the mapping: tables ending at 4800
  // and 5100 give [0, 5100].
  if (f.mapping && !traces.empty()) {
    double longest = kMinSpan;
    for (const auto& pairs : f.trace_pairs) {
      if (pairs && !pairs->dists.empty() && pairs->dists.back() > longest)
        longest = pairs->dists.back();
    }
    f.full_x = {0.0, longest};
  } else if (f.mapping) {
    f.full_x = {time_to_x(f.mapping, f.full_time.lo), time_to_x(f.mapping, f.full_time.hi)};
  } else {
    f.full_x = f.full_time;
  }
  return f;
}

XRange wheel_zoomed(XRange view, double centre, double dy_points) {
  if (dy_points == 0.0 || !std::isfinite(dy_points)) return view;
  // The factor is exponential, so scrolling back by the same amount restores the width. With dy
  // 100 it is about 0.779, and [0, 10] about centre 2 becomes about [0.44, 8.23].
  const double f = std::exp(-0.0025 * dy_points);
  const double c = std::clamp(centre, view.lo, view.hi);
  // A NaN centre passes through the clamp and is caught here.
  if (!std::isfinite(c)) return view;
  return {c - (c - view.lo) * f, c + (view.hi - c) * f};
}

XRange clamp_view(XRange view, XRange full) {
  // An empty or reversed view is also replaced by the full range.
  if (!std::isfinite(view.lo) || !std::isfinite(view.hi) || !(view.hi > view.lo)) return full;
  const double width = view.hi - view.lo;
  if (width >= std::max(full.hi - full.lo, kEps)) return full;
  // In a full range [0, 10], [-2, 3] becomes [0, 5] and [8, 13] becomes [5, 10].
  if (view.lo < full.lo) view = {full.lo, full.lo + width};
  if (view.hi > full.hi) view = {full.hi - width, full.hi};
  return view;
}

}  // namespace vexo
