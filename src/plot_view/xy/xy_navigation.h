#pragma once
// What the Graph mode of the X/Y view does around its plot once the plot is drawn: the
// right-button box zoom, the keys of a hovered plot, the hover crosshair that snaps the
// session cursor to the nearest drawn sample, and the usage hint.

#include "plot_model/common/plot_window.h"
#include "plot_view/xy/xy_view_frame.h"

namespace vexo {

// A box both of whose sides exceed this many pixels zooms; a shorter drag is a slip.
inline constexpr float kXyBoxMinPixels = 8.0f;
// A sample nearer to the pointer than this many pixels takes the cursor.
inline constexpr double kXySnapPixels = 26.0;

// Right-button drag on the plot: the translucent box while it goes on, the zoom when it ends.
void xy_box_zoom(XyFrame& f);

// The keys of a hovered plot (Home, Plus or Equals, Minus, Ctrl+Z, Ctrl+Y, the arrows, Tab,
// H, Escape), each consumed when used. `current` is this frame's plot bounds.
void xy_plot_keys(PlotWindow& window, const PlotBounds& current, XRange x_range);

// Crosshair and snapping while the pointer is over the plot and no box is being drawn.
void xy_hover(XyFrame& f);

// The usage hint at the plot's bottom-left corner.
void paint_xy_hint(const XyFrame& f);

}  // namespace vexo
