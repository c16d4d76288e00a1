#pragma once
// The one way a short duration is written, in the lap strip, the reports and the video
// messages. Pure; callable from any thread.

#include <string>

namespace vexo {

// A rounded duration of either sign: "45 s", "2 min", "1 h 30". Not finite: "—".
std::string format_duration_short(double x);

}  // namespace vexo
