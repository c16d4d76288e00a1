#pragma once
// The spectrogram view: one lane per curve, time across and frequency up, coloured by level
// below the strongest cell of the curve; a click moves the cursor.
//
// Frame flow: the lanes' entries follow the curve list; an entry whose key changed starts a
// job (a short series is computed in the frame) while its last image stays on screen; a
// finished job's image becomes a texture; then the lanes are drawn and a right click opens
// the menu.

#include <optional>

#include "base/staged_copy.h"
#include "data/dataset.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// The inputs of a computation are copied within `copies`, the frame's budget. The view reads
// the cursor from the context; a click gives the time it moves to.
std::optional<double> rainfall_plot(PlotWindow& window, const FrameContext& ctx,
                                    const Dataset& session, CopyBudget& copies);

}  // namespace vexo
