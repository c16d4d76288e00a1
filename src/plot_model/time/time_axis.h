#pragma once
// The x axis of the time view: the full time range, the axis mode, the time-to-distance
// mapping, the full x range in plot units and the control of the visible range. Pure
// functions, rebuilt every frame from the window, the data set and the compared traces.

#include <optional>
#include <span>
#include <vector>

#include "analysis/dist.h"
#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// Two lists of equal length: times and distances. Views into the session's own "distance"
// channel, or into a table owned by the frame for compared traces, so that building the
// mapping never copies a long channel.
struct XMapping {
  std::span<const double> times;
  std::span<const double> distances;
};

// Identity without a mapping.
double time_to_x(const std::optional<XMapping>& mapping, double t);
double x_to_time(const std::optional<XMapping>& mapping, double x);

// Distance when x_dist is set with a Time axis (the older form of the distance axis).
XAxisMode effective_x_mode(const PlotWindow& window);

// [first, last] of the time base when it increases, else [0, 1]; with traces [0, longest
// trace], at least 1e-6.
XRange full_time_range(const Dataset& data, std::span<const ComparedTrace> traces);

// The channel named exactly "distance" against its time base; none when it is missing, has
// fewer than 2 samples or does not pair one to one with its times.
std::optional<XMapping> session_distance_mapping(const Dataset& data);

struct TimeAxisFrame {
  XRange full_time;
  XAxisMode mode = XAxisMode::Time;
  std::vector<std::optional<TimeDistanceTable>> trace_pairs;  // one per trace
  std::optional<XMapping> mapping;  // views into trace_pairs or the session
  XRange full_x;
  bool position_labels = false;  // a Position axis whose traces have pairs

  TimeAxisFrame() = default;
  TimeAxisFrame(const TimeAxisFrame&) = delete;  // `mapping` may point into `trace_pairs`
  TimeAxisFrame& operator=(const TimeAxisFrame&) = delete;
  TimeAxisFrame(TimeAxisFrame&&) = default;
  TimeAxisFrame& operator=(TimeAxisFrame&&) = default;
};

TimeAxisFrame build_time_axis(const PlotWindow& window, const Dataset& data,
                              std::span<const ComparedTrace> traces);

// The wheel zoom about a centre: dy points of scroll, up (positive) narrowing the range.
XRange wheel_zoomed(XRange view, double centre, double dy_points);

// The view kept inside the full range: a view at least as wide becomes the full range,
// a narrower one keeps its width and is shifted inside. A view that is not finite becomes
// the full range.
XRange clamp_view(XRange view, XRange full);

}  // namespace vexo
