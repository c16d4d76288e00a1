#pragma once
// Axis ticks: a 1-2-5 step chosen from the axis length in pixels, the tick values of a
// range, and the plain label used when the caller gives no formatter.

#include <functional>
#include <string>
#include <vector>

#include "VexoFramework/plot/transform.h"

namespace vexo::fw::plot {

// Formats one tick label from its value and the distance between neighbouring ticks.
using TickLabel = std::function<std::string(double value, double step)>;

// The smallest step of the form {1, 2, 5} × 10^k that leaves at least `min_spacing`
// pixels between ticks over `pixels`; 0 when the range or the length is unusable.
double tick_step(Range range, double pixels, double min_spacing);

// Multiples of the step inside the range (values within 1e-9 step of zero are exactly 0);
// empty when the step is not positive or more than `max_count` ticks would be needed.
void tick_values(Range range, double step, std::vector<double>& out, int max_count = 256);

// The value with as many decimals as the step needs (0.5 → 1, 0.05 → 2, 10 → 0), point and
// hyphen-minus, never "-0".
std::string plain_tick_label(double value, double step);

}  // namespace vexo::fw::plot
