/*
 * Picks the rows and the best cells of the lap report and writes its texts, without keeping state
 * between calls. A lap index found here is a position in the lap list passed in, and sector
 * durations are indexed by lap and then by column. The column count given to
 * best_sector_per_column sets the size of its result, so it should be the count the table is drawn
 * with.
 */
#include "plot_model/reports/lap_report_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "i18n/i18n.h"

namespace vexo {
namespace {

constexpr const char* kMissingCell = "—";

}  // namespace

LapReportRows lap_report_rows(std::span<const Lap> laps, std::span<const double> time) {
  LapReportRows rows;
  if (!laps.empty()) {
    // Existing laps are copied as they are; the time base matters only without them.
    rows.laps.assign(laps.begin(), laps.end());
    return rows;
  }
  // `!(b > a)` also refuses a NaN bound.
  if (time.empty() || !(time.back() > time.front())) return rows;
  rows.laps.push_back(Lap{1, time.front(), time.back(), false});
  rows.whole_file = true;
  return rows;
}

std::optional<std::size_t> best_lap_index(std::span<const Lap> laps, std::size_t lap_count,
                                          double min_lap_s) {
  if (laps.size() < 2) return std::nullopt;
  return fastest_counting_lap(laps, lap_count, min_lap_s);
}

std::size_t sector_column_count(std::span<const std::vector<double>> sectors) {
  std::size_t most = 0;
  for (const std::vector<double>& lap : sectors) most = std::max(most, lap.size());
  // Laps with 3, 1 and 0 durations give 3 columns; laps with 1 each give none.
  return most < 2 ? 0 : most;
}

std::vector<std::optional<std::size_t>> best_sector_per_column(
    std::span<const std::vector<double>> sectors, std::size_t columns, std::span<const Lap> laps,
    std::size_t lap_count, double min_lap_s) {
  std::vector<std::optional<std::size_t>> best(columns);
  // Stops at the shorter list, so a lap without durations, or durations without a lap, is left
  // out.
  const std::size_t rows = std::min(sectors.size(), laps.size());
  for (std::size_t col = 0; col < columns; ++col) {
    for (std::size_t lap = 0; lap < rows; ++lap) {
      if (!lap_counts(laps[lap], lap_count, min_lap_s)) continue;
      // The length test must come first, since a lap may have fewer sectors than the table has
      // columns.
      if (col >= sectors[lap].size() || !std::isfinite(sectors[lap][col])) continue;
      // The strict comparison keeps the earlier lap on a tie: 31.2, 30.9, 30.9 gives index 1. A
      // stored best has passed the length test, so indexing its durations is valid.
      if (!best[col] || sectors[lap][col] < sectors[*best[col]][col]) best[col] = lap;
    }
  }
  return best;
}

std::string lap_number_text(const Lap& lap, std::size_t lap_count, bool whole_file) {
  return whole_file ? std::string("Run") : lap_label(lap, lap_count);
}

std::string lap_seconds_text(double seconds) {
  return localize_numbers(fmt::format("{:.3f}", seconds));
}

std::string sector_cell_text(std::span<const double> durations, std::size_t column) {
  // A lap with too few sectors shows the same dash as one whose duration is not finite.
  if (column >= durations.size() || !std::isfinite(durations[column])) return kMissingCell;
  return localize_numbers(fmt::format("{:.2f}", durations[column]));
}

std::string lap_stat_text(double value) {
  if (!std::isfinite(value)) return kMissingCell;
  return localize_numbers(fmt::format("{:.3f}", value));
}

std::string sector_title(std::size_t column) {
  return fmt::format("S{}", column + 1);
}

CurveColor scaled_curve_colour(CurveColor colour, double factor) {
  const auto mul = [factor](std::uint8_t v) {
    const long x = std::lround(static_cast<double>(v) * factor);
    // The clamp has to precede the narrowing, which would otherwise wrap: 200 × 1.5 = 300 becomes
    // 255, not 44.
    return static_cast<std::uint8_t>(std::clamp(x, 0L, 255L));
  };
  return {mul(colour.r), mul(colour.g), mul(colour.b), mul(colour.a)};
}

}  // namespace vexo
