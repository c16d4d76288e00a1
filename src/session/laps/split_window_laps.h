#pragma once
// The text of each row of the lap-split window's lap list, apart from drawing it. Pure.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "data/lap.h"

namespace vexo {

// "{label}  {start:>8.3}→{end:>8.3} ({duration:.3}s)" in the notation of the language (French
// decimal commas and minus signs).
std::string split_window_lap_text(const Lap& lap, std::size_t lap_count);

}  // namespace vexo
