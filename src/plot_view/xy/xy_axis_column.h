#pragma once
// The value axes of the X/Y Graph mode, painted left of the plot once the plot is drawn: one
// per shown Y curve, in the curve's colour, its ticks placed in the curve's band.

#include "plot_view/xy/xy_view_frame.h"

namespace vexo {

// Whether every shown curve has an axis of its own, side by side: the layouts whose bands may
// overlap (Overlay, Manual). Otherwise the axes share the column's right edge.
bool xy_axis_per_curve(const YLayout& layout);

// The axis column's width: one shared column, or one column per shown curve when the layout
// lets the bands overlap (Overlay, Manual).
float xy_axis_margin(const PlotWindow& window, std::size_t shown);

// The dividing line and the axes, over the view's area.
void paint_xy_axis_column(XyFrame& f);

}  // namespace vexo
