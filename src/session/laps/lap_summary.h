#pragma once
// What the lap strip shows of each lap: its label, time, sectors, top speed and difference
// to the reference lap, in the user's language.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/lap.h"

namespace vexo {

struct SectorItem {
  std::string text;
  std::size_t number = 1;
  double start = 0.0;
  double end = 0.0;
  bool best = false;
  std::uint8_t tone = 0;
};
struct LapSummary {
  std::string label;
  std::string time;
  std::vector<SectorItem> sectors;
  std::optional<std::string> speed;
  std::optional<std::string> delta;
  std::uint8_t delta_tone = 0;
  bool marked = false;
  bool timed = false;
  bool best = false;
};
// `fastest` is `fastest_counting_lap` of the laps, found once by a caller that summarises
// every lap; without a `reference` a lap has no difference to show ("—"). `best_sectors`
// are `best_sector_times`: only a lap that counts (`lap_counts` with `min_lap_s`) is marked
// as holding one. `excluded` gives the exclusion mark per lap (may be shorter than the list).
LapSummary format_lap_summary(std::size_t lap, std::span<const Lap> laps,
                              std::span<const std::vector<double>> sectors,
                              std::span<const double> speeds, std::optional<std::size_t> reference,
                              std::optional<std::size_t> fastest,
                              std::span<const double> best_sectors, double min_lap_s,
                              bool cumulative, bool english, std::span<const bool> excluded = {});
// Per sector, the best time among the laps that count with `sector_count` sectors (+inf for
// a sector none of them timed).
std::vector<double> best_sector_times(std::span<const Lap> laps,
                                      std::span<const std::vector<double>> sectors,
                                      std::size_t sector_count, double min_lap_s);

}  // namespace vexo
