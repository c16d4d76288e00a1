/*
 * Cuts a lap into labelled stretches laid end to end and reads how much time has passed at the end
 * of each. Split lines become path lengths through their crossing times, and these must be worked
 * out first and passed in for the sector mode; corners and fixed steps need no track. Each mode
 * yields a list of boundaries, which one loop turns into segments. The elapsed times are then read
 * by interpolating a path's time at each segment end, so segments cut on one lap can be timed on
 * another.
 */
#include "analysis/delta_segments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "analysis/dist.h"
#include "analysis/line_crossings.h"
#include "base/saturate.h"
#include "i18n/i18n.h"

namespace vexo {
namespace {

constexpr double kMinStep = 10.0;      // m
constexpr double kMinRemainder = 1.0;  // m: a shorter tail gets no segment of its own

std::string numbered(std::string_view prefix, std::size_t n) {
  return std::string(prefix) + std::to_string(n);
}

}  // namespace

std::optional<double> next_split_crossing_distance(std::span<const double> crossing_times,
                                                   const LapPath& path, double start, double end) {
  // Takes the first in list order, which is the earliest crossing only when the times ascend.
  const auto inside = std::find_if(crossing_times.begin(), crossing_times.end(),
                                   [&](double t) { return t > start && t < end; });
  if (inside == crossing_times.end()) return std::nullopt;
  const double d = interpolate_sorted(path.t, path.s, *inside);
  if (!(std::isfinite(d) && d > 0.0)) return std::nullopt;
  return d;
}

std::vector<double> split_crossing_distances(const TrackPoints& track, const LapPath& path,
                                             double start, double end,
                                             std::span<const Seg> splits) {
  std::vector<double> out;
  if (splits.empty()) return out;
  const auto crossings = crossings_of_lines(track.times, track.points, splits);
  for (const auto& times : crossings) {
    // A line without a usable crossing adds nothing, so the result can be shorter than `splits`
    // and an index no longer tells which line it came from.
    if (const auto d = next_split_crossing_distance(times, path, start, end)) out.push_back(*d);
  }
  return out;
}

std::vector<double> sorted_split_distances(const Dataset& session, const LapPath& path,
                                           double start, double end, std::span<const Seg> splits,
                                           std::string_view lat_name, std::string_view lng_name) {
  if (splits.empty()) return {};
  std::vector<double> out = split_crossing_distances(gps_track_points(session, lat_name, lng_name),
                                                     path, start, end, splits);
  // Ascending order matters to delta_report_segments, which drops a boundary that does not lie
  // beyond the one before: 900 then 400 would lose the 400.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<SegmentBoundary> sector_boundaries(double length, std::span<const double> distances) {
  std::vector<SegmentBoundary> out;
  for (double d : distances) {
    // Numbered by what has been kept, so a dropped distance leaves no gap: 0, 300 and 700 on a
    // 1000 m lap give S1 at 300 and S2 at 700.
    if (d > 0.0 && d < length) out.push_back({d, numbered("S", out.size() + 1)});
  }
  return out;
}

std::vector<SegmentBoundary> corner_boundaries(double length, std::span<const Corner> corners) {
  std::vector<SegmentBoundary> out;
  for (const Corner& c : corners) {
    if (c.exit > 0.0 && c.exit < length) {
      out.push_back({c.exit, "T" + std::to_string(c.number) + (c.left ? " G" : " D")});
    }
  }
  return out;
}

std::vector<std::string> step_labels(std::span<const double> distances) {
  std::vector<std::string> out;
  out.reserve(distances.size());
  for (double d : distances) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f m", d);
    out.push_back(localize_numbers(text));
  }
  return out;
}

std::vector<SegmentBoundary> step_boundaries(double length, double step_m) {
  const double step = step_m > kMinStep ? step_m : kMinStep;
  const std::size_t n = saturating_cast<std::size_t>(std::floor(length / step));
  std::vector<double> distances;
  for (std::size_t k = 1; k <= n; ++k) {
    const double d = static_cast<double>(k) * step;
    // When the step divides the length exactly, the last multiple is the lap's end and not a
    // boundary: 100 m by 25 gives n = 4 but keeps 25, 50 and 75.
    if (d < length) distances.push_back(d);
  }
  const std::vector<std::string> labels = step_labels(distances);
  std::vector<SegmentBoundary> out;
  out.reserve(distances.size());
  for (std::size_t i = 0; i < distances.size(); ++i) out.push_back({distances[i], labels[i]});
  return out;
}

std::vector<DeltaSegment> delta_report_segments(double length, std::span<const Corner> corners,
                                                std::span<const double> split_distances,
                                                SegMode mode, double seg_step_m) {
  std::vector<DeltaSegment> out;
  // Written as a negation so that a NaN length also gives no segments.
  if (!(length > kMinRemainder)) return out;
  std::vector<SegmentBoundary> boundaries;
  switch (mode) {
    case SegMode::Sectors:
      boundaries = sector_boundaries(length, split_distances);
      break;
    case SegMode::Corners:
      boundaries = corner_boundaries(length, corners);
      break;
    case SegMode::Step:
      boundaries = step_boundaries(length, seg_step_m);
      break;
  }
  // End of the last segment kept and start of the next, which leaves no gap or overlap between
  // them.
  double at = 0.0;
  for (SegmentBoundary& b : boundaries) {
    if (!(b.distance > at)) continue;
    out.push_back({std::move(b.label), at, b.distance});
    at = b.distance;
  }
  // With boundaries at 500 and 1000, a length of 1200 adds a last segment from 1000 to 1200, while
  // 1000.5 moves the second segment's end to 1000.5.
  if (length - at > kMinRemainder) {
    out.push_back({mode == SegMode::Sectors ? numbered("S", out.size() + 1) : "fin", at, length});
  } else if (!out.empty()) {
    out.back().end = length;
  }
  return out;
}

std::optional<LapPath> lap_path_to_lap_ends(const TrackPoints& track, double start, double end) {
  const std::size_t n = std::min(track.times.size(), track.points.size());
  const std::span<const double> times(track.times.data(), n);
  // Both searches need ascending times; [i0, i1) then holds the fixes from `start` to `end`, both
  // included.
  const auto first = std::lower_bound(times.begin(), times.end(), start) - times.begin();
  const auto last = std::upper_bound(times.begin(), times.end(), end) - times.begin();
  const auto i0 = static_cast<std::size_t>(first);
  const auto i1 = static_cast<std::size_t>(last);
  if (i1 <= i0) return lap_path_from_track(track, start, end);
  // The fix at `t` on the line from fix a to fix b (a before b).
  const auto between = [&](std::size_t a, std::size_t b, double t) {
    // Callers pass neighbouring fixes with times strictly either side of `t`, so the divisor is
    // above zero.
    const double f = (t - times[a]) / (times[b] - times[a]);
    const auto& p = track.points[a];
    const auto& q = track.points[b];
    return std::array<double, 2>{p[0] + (q[0] - p[0]) * f, p[1] + (q[1] - p[1]) * f};
  };
  TrackPoints lap;
  lap.times.reserve(i1 - i0 + 2);
  lap.points.reserve(i1 - i0 + 2);
  // A fix exactly at `start` already serves as the first point; adding another would repeat its
  // time.
  if (i0 > 0 && times[i0] > start) {
    lap.times.push_back(start);
    lap.points.push_back(between(i0 - 1, i0, start));
  }
  lap.times.insert(lap.times.end(), times.begin() + first, times.begin() + last);
  lap.points.insert(lap.points.end(), track.points.begin() + first, track.points.begin() + last);
  // i1 is above i0 here, so i1 - 1 is a valid index.
  if (i1 < n && times[i1 - 1] < end) {
    lap.times.push_back(end);
    lap.points.push_back(between(i1 - 1, i1, end));
  }
  return lap_path_from_track(lap, start, end);
}

std::vector<double> segment_end_times(const LapPath& path, std::span<const DeltaSegment> segments) {
  const double t0 = interpolate_sorted(path.s, path.t, 0.0);
  const double limit = (path.s.empty() ? 0.0 : path.s.back()) + 1.0;
  std::vector<double> out;
  out.reserve(segments.size() + 1);
  // The leading zero makes the result one longer than `segments`: segment i lasts out[i + 1] -
  // out[i].
  out.push_back(0.0);
  for (const DeltaSegment& seg : segments) {
    // For a path ending at 998.6 m the limit is 999.6, so an end at 999 is read and one at 1000
    // gives NaN.
    out.push_back(seg.end <= limit ? interpolate_sorted(path.s, path.t, seg.end) - t0
                                   : std::numeric_limits<double>::quiet_NaN());
  }
  return out;
}

}  // namespace vexo
