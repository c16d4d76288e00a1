#pragma once
// The PSD view: the Welch power spectral density of each curve over the whole series or the
// time windows' zoomed period, in dB or linear units.
//
// Frame flow: the cached densities are brought up to date (a changed key starts a worker for
// a long series, the last lines staying on screen), the plot is drawn, then the legend texts,
// then the settings menu a right click opens.

#include "base/staged_copy.h"
#include "data/dataset.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// The inputs of a computation are copied within `copies`, the frame's budget.
void psd_plot(PlotWindow& window, const FrameContext& ctx, const Dataset& session,
              CopyBudget& copies);

}  // namespace vexo
