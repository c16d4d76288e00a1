#pragma once
// The figures of the session statistics view condensed from the laps: best lap, theoretical
// best from the best sectors, mean, median, consistency and drift of the laps kept, and the
// best time of each sector. Pure computation; a figure that cannot be computed is absent.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vexo {

struct SectorBest {
  std::optional<double> best_s;
  std::uint64_t lap_no = 0;  // meaningful only with best_s
  bool operator==(const SectorBest&) const = default;
};

struct SessionStatistics {
  std::optional<double> best_lap_s;
  std::uint64_t best_lap_number = 0;  // meaningful only with best_lap_s
  std::optional<double> theoretical_best_s;
  std::optional<double> gap_to_theoretical_s;
  std::optional<double> mean_s;
  std::optional<double> median_s;
  std::optional<double> std_dev_s;
  std::optional<double> cv_pct;
  std::optional<double> drift_s_per_lap;  // positive: lap times grow over the session
  std::vector<SectorBest> sector_bests;
  std::size_t lap_count = 0;
  std::size_t kept_count = 0;
};

// `lap_numbers` may be shorter than `lap_times`: a lap without an entry is numbered by its
// position from 1. Laps are kept when not slower than `keep_threshold_pct` of the best lap
// (values below 100 count as 100). Times that are not positive and finite are ignored.
SessionStatistics compute_session_stats(std::span<const double> lap_times,
                                        std::span<const std::uint64_t> lap_numbers,
                                        std::span<const std::vector<double>> sector_times,
                                        double keep_threshold_pct);

}  // namespace vexo
