#pragma once
// The histogram: how each curve's values spread over equal bins, over the whole recording
// or the zoomed period, stacked in bands or overlaid, with the cursor value's bin marked.
//
// Frame flow: the cached distributions are brought up to date (only a changed input counts
// again), the plot is painted curve by curve, then a right click on it opens the menu.

#include "data/dataset.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

void histogram_plot(PlotWindow& window, const FrameContext& ctx, const Dataset& session,
                    double cursor_time);
// The label of an empty histogram, spectrum or spectrogram window, centred in the space left.
void drop_channels_hint();

}  // namespace vexo
