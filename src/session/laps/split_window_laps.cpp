/*
 * Formats one lap row, padding start and end to eight characters so they line up: 65.25 becomes "
 * 65.250" before localisation.
 */
#include "session/laps/split_window_laps.h"

#include <fmt/format.h>

#include "i18n/i18n.h"

namespace vexo {

std::string split_window_lap_text(const Lap& lap, std::size_t lap_count) {
  return localize_numbers(fmt::format("{}  {:>8.3f}→{:>8.3f} ({:.3f}s)", lap_label(lap, lap_count),
                                      lap.start, lap.end, lap.end - lap.start));
}

}  // namespace vexo
