#pragma once
// The time trace view: the body of a plot window of kind Time. The window's curves against
// time, distance or lap position, on the x axis shared by every time window, with the shared
// cursor, value scales, lap ribbons, a readout, the box zoom and the window's commands.
//
// Frame flow (time_plot):
//   axis, areas, bands, margin       build_time_axis, curve_bands, value_scale_margin
//   pending_x_range taken
//   plot widget                      wheel zoom, pending range, clamp into the data,
//                                    curves or compared traces, lines, y bounds
//   view_start / view_end            from the widget's final bounds
//   painted over the plot            scales, dividers, ribbons, lap lines
//   gestures                         trace drag, box zoom, keys
//   cursor                           pointer, reference placing and shading
//   readout, markers, label, hint
//   settings popup, Max & Min, Aller à…
//
// Per-frame cost depends on the pixels and the curves, never on the samples: lines come
// from each curve's decimation cache, lookups are bisections.

#include <optional>
#include <span>

#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

class DecimationShare;

// With a share, curves of linked windows over the same channel and view are decimated once.
// The view reads the cursor from the context; it returns the time it moved the cursor to.
std::optional<double> time_plot(PlotWindow& window, const FrameContext& ctx, const Dataset& data,
                                DecimationShare* share = nullptr);

}  // namespace vexo
