#pragma once
// Bringing the curves a time view is about to draw up to date with its view. A pan or a
// zoom makes every curve of the window stale at once; on long recordings decimating them is
// bound by memory latency rather than by arithmetic, so the stale curves of a large view are
// decimated side by side on scoped threads (each writes only its own curve's cache and
// reads the session), all joined before the view draws.

#include <cstddef>
#include <span>

#include "data/dataset.h"
#include "plot_window/plot_curve.h"

namespace vexo {

class DecimationShare;

// Samples in view, over the stale curves, from which threads are worth starting.
inline constexpr std::size_t kParallelDecimationSamples = 1'000'000'000'000;

// decimate_curve for every shown curve; returns the threads started.
std::size_t decimate_view_curves(std::span<PlotCurve> curves, const Dataset& data, double t0,
                                 double t1, unsigned width, DecimationShare* share = nullptr);

}  // namespace vexo
