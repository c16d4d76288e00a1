#pragma once
// Bringing the curves a time view is about to draw up to date with its view. A pan or a
// zoom makes every curve of the window stale at once. Decimating a curve costs about a
// microsecond per column on a long recording, whatever its length; threads cost more
// processor time than they save until there are many columns to do, so only a view with
// many curves over many columns and long recordings is decimated side by side on scoped
// threads (each writes only its own curve's cache and reads the session), all joined before
// the view draws.

#include <cstddef>
#include <span>

#include "data/dataset.h"
#include "plot_model/common/plot_curve.h"

namespace vexo {

class DecimationShare;

// Samples in view over the stale curves, and columns to decimate over them (curves times
// columns), from which threads are worth waking: below, one thread does the view in a
// few milliseconds.
inline constexpr std::size_t kParallelDecimationSamples = 1'000'000;
inline constexpr std::size_t kParallelDecimationColumns = 16'384;

// decimate_curve for every shown curve, large views on the worker pool; returns the threads the
// curves were shared among, 0 when the calling thread did them alone.
std::size_t decimate_view_curves(std::span<PlotCurve> curves, const Dataset& data, double t0,
                                 double t1, unsigned width, DecimationShare* share = nullptr);

}  // namespace vexo
