#pragma once
// The ranges the program fits to what a window shows, as opposed to bounds the user set: a
// curve's own data range (a flat line included) and the shared scale that follows every
// shown curve, compared selections included.

#include <optional>
#include <span>

#include "analysis/series_range.h"
#include "plot_model/common/plot_curve.h"
#include "plot_model/common/plot_settings.h"

namespace vexo {

// The finite range of the curve's displayed values, from its cache: a flat line gives its
// value at both ends; none when no value is finite.
std::optional<ValueRange> curve_data_range(const PlotCurve& curve);

// A curve's own automatic scale over all its data: its data range, a flat line widened by
// max(5 % of its value, 0.5) on each side, (0, 1) without a finite value.
ValueRange curve_full_range(const PlotCurve& curve);

// The union of the data ranges of the curves that are not hidden (of all of them when every
// one is hidden); a single value is widened by max(5 % of it, 0.5) on each side; (0, 1)
// without any finite value.
ValueRange curves_data_range(std::span<const PlotCurve> curves);

// A shared fixed scale that the program fitted takes `compared` (the range of the compared
// selections, when the window overlays some and they have finite values), else the range of
// the curves. Bounds the user set are left alone.
void follow_data(YLayout& layout, std::span<const PlotCurve> curves,
                 std::optional<ValueRange> compared);

}  // namespace vexo
