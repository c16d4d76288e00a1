#pragma once
// What one frame of the time view computes once and every drawing step reads: the axis,
// the areas and bands, the value ranges, the plot's response and the view's time span.

#include <imgui.h>

#include <optional>
#include <span>
#include <vector>

#include "VexoFramework/color.h"
#include "VexoFramework/plot/plot.h"
#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/time/time_axis.h"
#include "plot_model/time/time_layout.h"

namespace vexo {

class DecimationShare;

struct TimeFrame {
  PlotWindow& w;
  const FrameContext& ctx;
  const Dataset& data;
  // The cursor as the frame's steps see it: the context's, then wherever this view moves it.
  double cursor = 0.0;
  std::span<const ComparedTrace> traces;
  DecimationShare* share = nullptr;  // decimations of this frame, across windows

  TimeAxisFrame axis;
  std::vector<Band> areas;
  std::vector<Band> bands;         // per curve; empty without bands
  std::vector<ValueRange> ranges;  // per curve
  // Compared selections only: the one range of every trace, and the range of the lines
  // drawn inside the view.
  std::optional<ValueRange> compared_range;
  ValueRange compared_visible;
  ImRect body;
  float margin = 58.0f;
  double t0 = 0.0, t1 = 1.0;  // the view's time span
  fw::plot::PlotResponse r;   // final bounds, transform and input of the frame
  std::optional<double> pointer_time;
  std::optional<double> moved_cursor;  // the view's request: the time it moved the cursor to

  void move_cursor(double t) {
    cursor = t;
    moved_cursor = t;
  }
  bool banded() const { return !bands.empty(); }
  bool compared() const { return !traces.empty(); }
  double x_of(double t) const { return time_to_x(axis.mapping, t); }
  double time_of(double x) const { return x_to_time(axis.mapping, x); }
  // Plot y of a curve's value: into its band when the layout uses bands.
  double plot_y(std::size_t curve, double v) const {
    return banded() ? band_value(v, ranges[curve], bands[curve]) : v;
  }
  const PlotCurve* selected() const {
    return w.selected_curve && *w.selected_curve < w.curves.size() ? &w.curves[*w.selected_curve]
                                                                   : nullptr;
  }
};

inline fw::Color to_fw(CurveColor c) {
  return {c.r, c.g, c.b, c.a};
}

// Steps painted over the plot after the widget has run, in frame order.
void paint_value_scales(const TimeFrame& f);
void area_dividers(TimeFrame& f);
void paint_lap_ribbons(const TimeFrame& f);
// Pixels the lap and sector ribbons take at the top of the plot: 13 per row drawn.
float lap_ribbons_height(const TimeFrame& f);
void paint_lap_lines(const TimeFrame& f);
void paint_reference_shading(const TimeFrame& f);
void readout(TimeFrame& f);
void compared_readout(const TimeFrame& f);
void paint_cursor_markers(const TimeFrame& f);
void paint_minmax_markers(const TimeFrame& f);
void paint_cursor_label(const TimeFrame& f);
void paint_help_hint(const TimeFrame& f);

}  // namespace vexo
