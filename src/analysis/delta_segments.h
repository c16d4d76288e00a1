#pragma once
// The segments of the delta report along one lap's path: between split lines, at the
// corners' exits or every so many metres, and each lap's elapsed time at every segment end.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/corners.h"
#include "analysis/laps.h"
#include "analysis/seg_mode.h"
#include "data/dataset.h"
#include "data/lap.h"

namespace vexo {

// Where a segment ends along the lap path, and the label of the segment it ends.
struct SegmentBoundary {
  double distance = 0.0;  // m
  std::string label;
  bool operator==(const SegmentBoundary&) const = default;
};

struct DeltaSegment {
  std::string label;
  double start = 0.0;  // m along the lap path
  double end = 0.0;    // m
  bool operator==(const DeltaSegment&) const = default;
};

// The path length at the first of `crossing_times` strictly inside (start, end); absent when
// there is none or its length is not a positive finite number (later crossings are not tried).
std::optional<double> next_split_crossing_distance(std::span<const double> crossing_times,
                                                   const LapPath& path, double start, double end);

// One path length per split line crossed during the lap, in the order of the lines.
std::vector<double> split_crossing_distances(const TrackPoints& track, const LapPath& path,
                                             double start, double end, std::span<const Seg> splits);

// The same read on the session's track for the named position channels, ascending.
std::vector<double> sorted_split_distances(const Dataset& session, const LapPath& path,
                                           double start, double end, std::span<const Seg> splits,
                                           std::string_view lat_name, std::string_view lng_name);

// Each distance strictly inside (0, length), labelled S1, S2, … in the order kept.
std::vector<SegmentBoundary> sector_boundaries(double length, std::span<const double> distances);

// Each corner's exit strictly inside (0, length), labelled "T<number> G" (left) or "… D".
std::vector<SegmentBoundary> corner_boundaries(double length, std::span<const Corner> corners);

// k × step below `length` for k = 1 … floor(length / step); a step of 10 m or less (or not a
// number) is taken as 10 m.
std::vector<SegmentBoundary> step_boundaries(double length, double step_m);

// Each distance in whole metres with " m", numbers shown in the current language.
std::vector<std::string> step_labels(std::span<const double> distances);

// The segments from 0 to `length` (none for a length of 1 m or less), each labelled by the
// boundary that ends it; a last one reaches `length` when more than 1 m is left, else the
// last segment is stretched to `length`, so that the segments always cover the whole lap.
std::vector<DeltaSegment> delta_report_segments(double length, std::span<const Corner> corners,
                                                std::span<const double> split_distances,
                                                SegMode mode, double seg_step_m);

// The lap's path from the lap's very start to its very end: `lap_path_from_track` over the
// track's fixes inside [start, end] and, at each end that falls between two fixes, one more
// fix placed there on the straight line between them. The path's time then runs from the
// lap's start to its end, so that the times read along it add up to the lap time. An end
// with no fix beyond it keeps the nearest fix inside.
std::optional<LapPath> lap_path_to_lap_ends(const TrackPoints& track, double start, double end);

// 0, then per segment the time from the path's start to the segment's end; NaN for a segment
// ending more than 1 m past the path.
std::vector<double> segment_end_times(const LapPath& path, std::span<const DeltaSegment> segments);

}  // namespace vexo
