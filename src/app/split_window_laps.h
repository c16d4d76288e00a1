#pragma once
// What the lap list of the lap-split window shows, apart from drawing it: which lap is
// highlighted as the fastest and the text of each row. Pure.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "data/lap.h"

namespace vexo {

// The shortest lap among the complete ones (numbered 2 up to the count less one), else the
// shortest of all; the earlier of equal ones. None without laps.
std::optional<std::size_t> fastest_split_lap(std::span<const Lap> laps);

// "{label}  {start:>8.3}→{end:>8.3} ({duration:.3}s)" in the notation of the language (French
// decimal commas and minus signs).
std::string split_window_lap_text(const Lap& lap, std::size_t lap_count);

}  // namespace vexo
