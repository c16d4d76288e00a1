#pragma once
// The comparison overlay of the time view: every curve's channel taken from each compared
// selection, aligned at the selection's start, shifted by its offset, optionally re-zeroed
// at the view's left end, on one value range shared by all curves.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "VexoFramework/plot/transform.h"
#include "analysis/dist.h"
#include "analysis/series_range.h"
#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/time/time_layout.h"

namespace vexo {

// A curve's channel in one trace: its time base and displayed values.
struct TraceSamples {
  std::span<const double> times;
  ChannelValues values = ChannelValues::borrowed({});
  std::size_t size() const { return std::min(times.size(), values.values().size()); }
};

// The trace's channel named exactly as the curve's; the curve's own cache when the trace
// shows the session's own channel, else the channel with the curve's filter. None when the
// trace's data set lacks it.
std::optional<TraceSamples> trace_samples(const PlotCurve& curve, const Dataset& data,
                                          const ComparedTrace& trace);

// The part of the name after the last ':' starts with "delta_" and the window re-zeroes.
bool curve_is_rezeroed(const PlotWindow& window, const Dataset& data, const PlotCurve& curve);

// Comparison axis position of a trace time, and back.
double trace_x_of_time(const ComparedTrace& trace, const std::optional<TimeDistanceTable>& pairs,
                       double t);
double trace_time_of_x(const ComparedTrace& trace, const std::optional<TimeDistanceTable>& pairs,
                       double x);

// The first finite value from the first time ≥ s0 to the last time ≤ end; 0 when none.
double rezero_value(std::span<const double> times, std::span<const double> values, double s0,
                    double end);

// The one range of every shown curve over every trace's own span; none without a finite
// value.
std::optional<ValueRange> comparison_value_range(const PlotWindow& window, const Dataset& data,
                                                 std::span<const ComparedTrace> traces);

// The plot points of one curve in one trace over [start, end].
void map_entry_points(const TraceSamples& s, const ComparedTrace& trace,
                      const std::optional<TimeDistanceTable>& pairs, double datum,
                      std::optional<Band> band, ValueRange range,
                      std::vector<fw::plot::Point>& out);

}  // namespace vexo
