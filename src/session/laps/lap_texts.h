#pragma once
// The one way lap times and short durations are written, in the lap strip, its header, the
// reports and the video messages. Pure; callable from any thread.

#include <string>

#include "data/duration_text.h"
#include "data/lap_time_text.h"

namespace vexo {

// The same with a decimal comma unless `keep_point` (callers pass `is_english()`).
std::string format_lap_time_local(double t, bool keep_point);

// Fixed notation with exactly `decimals` decimals (at most 65535), minus as U+2212, and a
// decimal comma unless English.
std::string format_fixed_decimals(double value, unsigned decimals, bool english);

}  // namespace vexo
