#pragma once
// The UTC span of a recording, for comparing the clocks of a file and of a video.

#include <optional>
#include <string>
#include <utility>

namespace vexo {

// Start and end in UTC seconds since 1970-01-01 00:00:00.
using UtcSpan = std::pair<double, double>;

// "02/01/1970 00:00:00 → 01:01:01 UTC" (whole seconds, fraction dropped toward zero; only
// the end's time of day); "(pas d'horloge UTC)" / "(no UTC clock)" without a span.
std::string utc_time_text(const std::optional<UtcSpan>& span);

}  // namespace vexo
