#pragma once
// The one way a lap time is written, by the lap strip, the reports and the session summary.
// Pure; callable from any thread.

#include <string>

namespace vexo {

// Seconds, or minutes and seconds, with thousandths and a point: 83.4567 → "1:23.457",
// 59.999 → "59.999". Just under a whole minute the seconds carry into the minutes
// (119.9999 → "2:00.000"); a negative time is written as it is. Not finite: "—".
std::string format_lap_time(double t);

}  // namespace vexo
