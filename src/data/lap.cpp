/*
 * Names laps and finds the fastest one that counts. Both the naming and the counting compare a
 * lap's number with the session's lap count, so callers pass the full count even when they hold
 * only some of the laps.
 */
#include "data/lap.h"

#include <cmath>

namespace vexo {

std::string lap_label(const Lap& lap, std::size_t lap_count) {
  if (lap.standing) return "0";
  // Tested before the last-lap case, so the only lap of a one-lap session is "OUT", not "IN".
  if (lap.number < 2) return "OUT";
  if (lap.number < lap_count) return std::to_string(lap.number - 1);
  return "IN";
}

std::string lap_title(const Lap& lap, std::size_t lap_count) {
  std::string label = lap_label(lap, lap_count);
  const bool timed = lap.standing || (lap.number >= 2 && lap.number < lap_count);
  return timed ? "Lap " + label : label;
}

bool lap_counts(const Lap& lap, std::size_t lap_count, double min_lap_s) {
  if (lap.standing || lap.number < 2 || lap.number >= lap_count) return false;
  const double minimum = min_lap_s >= 0.2 ? min_lap_s : 0.2;
  const double d = lap_duration(lap);
  return std::isfinite(d) && d >= minimum;
}

std::optional<std::size_t> fastest_counting_lap(std::span<const Lap> laps, std::size_t lap_count,
                                                double min_lap_s) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < laps.size(); ++i) {
    if (!lap_counts(laps[i], lap_count, min_lap_s)) continue;
    if (!best || lap_duration(laps[i]) < lap_duration(laps[*best])) best = i;
  }
  return best;
}

}  // namespace vexo
