#pragma once
// What the lap trend plots: one statistic of a curve per lap, the vertical scale of each
// curve, where the laps sit and which one the pointer is over, and the readout texts.
// Pure functions; the view only paints.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/lap.h"
#include "plot_model/common/curve_stats.h"
#include "plot_model/common/plot_settings.h"

namespace vexo {

// The statistic of one lap: NaN when the lap holds no finite sample.
double trend_value(const LapCurveStats& stats, TrendStat stat);
std::vector<double> trend_values(std::span<const LapCurveStats> laps, TrendStat stat);

struct TrendRange {
  double low = 0.0;
  double high = 1.0;
  bool operator==(const TrendRange&) const = default;
};
// From the finite values only: none gives 0 … 1; equal values v give v ± max(0.05·|v|, 0.5),
// so that a constant channel sits at mid-height rather than on an edge.
TrendRange trend_range(std::span<const double> values);

// The x of lap `index` of `count` across a plot `width` wide starting at `left`: the middle
// of its slot.
float trend_lap_x(float left, float width, std::size_t index, std::size_t count);
// The lap under a pointer at `x`: the nearest slot middle, clamped to the laps. `count` ≥ 1.
std::size_t trend_hovered_lap(float x, float left, float width, std::size_t count);
// Every how many laps a lap label is written: count ÷ 12, at least 1.
std::size_t trend_label_step(std::size_t count);

// "max", "min", "moy" / "avg", "étendue" / "range".
std::string_view trend_stat_name(TrendStat stat);
// "Lap 12  ·  93.456 s", the lap named by `lap_title` ("Lap 0" for a standing start, "OUT"
// and "IN" for the out and in laps), numbers in the current notation.
std::string trend_readout_title(const Lap& lap, std::size_t lap_count);
// "<label> <stat> = 12.345" ("NaN" for a lap without a value), number in the current notation.
std::string trend_readout_line(std::string_view label, TrendStat stat, double value);

}  // namespace vexo
