/*
 * Chooses the lap the list highlights and formats one row of it; neither function keeps anything
 * between calls.
 */
#include "app/split_window_laps.h"

#include <fmt/format.h>

#include "windows/i18n.h"

namespace vexo {

std::optional<std::size_t> fastest_split_lap(std::span<const Lap> laps) {
  const auto shortest = [&](bool complete_only) -> std::optional<std::size_t> {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < laps.size(); ++i) {
      const Lap& lap = laps[i];
      // Lap numbers count from 1: of five laps, 2 to 4 pass. Of two laps none does, so the second
      // search over all laps decides.
      if (complete_only && (lap.number <= 1 || lap.number >= laps.size())) continue;
      const double d = lap.end - lap.start;
      if (!best || d < laps[*best].end - laps[*best].start) best = i;
    }
    return best;
  };
  if (auto complete = shortest(true)) return complete;
  return shortest(false);
}

std::string split_window_lap_text(const Lap& lap, std::size_t lap_count) {
  return localize_numbers(fmt::format("{}  {:>8.3f}→{:>8.3f} ({:.3f}s)", lap_label(lap, lap_count),
                                      lap.start, lap.end, lap.end - lap.start));
}

}  // namespace vexo
