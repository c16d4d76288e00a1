#pragma once
// Maximise on a floating window of the central area works both ways: a window that fills
// the area goes back to the rectangle it had before, any other fills the area and remembers
// where it stood. The rectangle is kept as fractions of the area, in the toolkit window's
// own storage, so that it follows a resized main window like the windows themselves.

#include <imgui.h>

#include "plot_view/common/plot_host.h"

struct ImGuiWindow;

namespace vexo {

// The placement a Maximise click gives the window `known` (its state of the last frame; null
// before its first frame): `filled` unless it fills `central` and remembers a rectangle.
// `margins` are the window's summed inner margins; a restored window is at least 60 × 40.
PlotWindowPlacement toggled_maximize(ImGuiWindow* known, const CentralRect& central, ImVec2 margins,
                                     const PlotWindowPlacement& filled);

}  // namespace vexo
