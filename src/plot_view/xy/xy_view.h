#pragma once
// The X/Y view: the body of a plot window of kind Xy. The values of the Y curves against
// those of one X curve, sample by sample, as lines or markers in bands of their own (Graph),
// or as a density or percentage grid of the first pair (Smooth, Percent).
//
// Frame flow (xy_plot):
//   bookkeeping       xy_prepare_curves; empty state when nothing to pair
//   fits              update_xy_fits, in every mode
//   bands, ranges
//   Smooth/Percent    xy_density_view, then the frame ends
//   Graph             plot widget with the curves, fits, cursor dot and lane lines;
//                     axis column; box zoom, keys, hover, readout, hint (xy_navigation);
//                     settings popup; coefficients window
//
// A frame's cost follows the pairs only through the points handed to the plot widget, which
// folds them per pixel; the buffers are kept between frames.

#include <optional>

#include "base/staged_copy.h"
#include "data/dataset.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// The view reads the cursor from the context; hovering a sample moves it, and the view returns
// the time it moved it to. `copies` bounds what the frame copies of dense lines' pairs for the
// workers that stream them.
std::optional<double> xy_plot(PlotWindow& window, const FrameContext& ctx, const Dataset& session,
                              CopyBudget& copies);

}  // namespace vexo
