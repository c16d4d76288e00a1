#pragma once
// What the lap report shows, worked out from the window's laps, their sector durations and
// the per-lap statistics: which rows, which lap and sectors stand out, and the cell texts.
// Pure functions; the view only lays the cells out.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/lap.h"
#include "plot_model/common/plot_curve.h"

namespace vexo {

// The laps the report has a row for. Without laps, one lap over the whole recording, marked
// as such; empty when there are no laps and the time base spans no time.
struct LapReportRows {
  std::vector<Lap> laps;
  bool whole_file = false;
};
LapReportRows lap_report_rows(std::span<const Lap> laps, std::span<const double> time);

// The shortest lap among those that count (`lap_counts`, the first of equal ones); none with
// fewer than two laps, since a single lap is the best of nothing, and none when no lap counts.
std::optional<std::size_t> best_lap_index(std::span<const Lap> laps, std::size_t lap_count,
                                          double min_lap_s);

// The most sector durations any lap has; 0 when that is below 2, a lap with one duration
// having no sectors worth showing.
std::size_t sector_column_count(std::span<const std::vector<double>> sectors);

// Per column 0 … columns − 1, the lap with the lowest finite duration there (the first of
// equal ones) among the laps that count; none when no such lap has a finite duration there.
std::vector<std::optional<std::size_t>> best_sector_per_column(
    std::span<const std::vector<double>> sectors, std::size_t columns, std::span<const Lap> laps,
    std::size_t lap_count, double min_lap_s);

// Cell texts. Numbers are written in the notation of the current language; a value that is
// not finite shows as "—".
// The lap's label ("OUT", "1" … "IN"); "Run" on the whole-file row.
std::string lap_number_text(const Lap& lap, std::size_t lap_count, bool whole_file);
std::string lap_seconds_text(double seconds);                                         // 3 decimals
std::string sector_cell_text(std::span<const double> durations, std::size_t column);  // 2 dec.
std::string lap_stat_text(double value);                                              // 3 dec.
// "S1" … for column 0 …
std::string sector_title(std::size_t column);

// A premultiplied colour with each of its four components multiplied by `factor`, rounded to
// the nearest integer.
CurveColor scaled_curve_colour(CurveColor colour, double factor);

}  // namespace vexo
