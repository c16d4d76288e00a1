/*
 * Reduces each lap's statistics to one figure, finds a vertical scale, spreads the laps over equal
 * slots and words the readout. Non-finite figures pass through trend_values, keeping one entry per
 * lap, and are ignored only by trend_range. trend_hovered_lap inverts trend_lap_x, so both need
 * the same left, width and count.
 */
#include "plot_model/reports/trend_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "i18n/i18n.h"

namespace vexo {

double trend_value(const LapCurveStats& stats, TrendStat stat) {
  switch (stat) {
    case TrendStat::Max:
      return stats.max;
    case TrendStat::Min:
      return stats.min;
    case TrendStat::Avg:
      return stats.mean;
    case TrendStat::Range:
      return stats.max - stats.min;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

std::vector<double> trend_values(std::span<const LapCurveStats> laps, TrendStat stat) {
  std::vector<double> out;
  out.reserve(laps.size());
  for (const LapCurveStats& s : laps) out.push_back(trend_value(s, stat));
  return out;
}

TrendRange trend_range(std::span<const double> values) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (const double v : values) {
    if (!std::isfinite(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // With no finite value, lo is still +infinity and hi -infinity.
  if (lo > hi) return {0.0, 1.0};
  if (lo < hi) return {lo, hi};
  // A constant 100 gives 95 to 105; a constant 2 gets the minimum pad, 1.5 to 2.5.
  const double pad = std::max(0.05 * std::abs(lo), 0.5);
  return {lo - pad, lo + pad};
}

float trend_lap_x(float left, float width, std::size_t index, std::size_t count) {
  return left + (static_cast<float>(index) + 0.5f) * width / static_cast<float>(count);
}

std::size_t trend_hovered_lap(float x, float left, float width, std::size_t count) {
  if (count == 0) return 0;
  // With left 0, width 400 and 4 laps, x = 150 gives slot 1, the middle trend_lap_x returns for
  // index 1.
  const double slot = width > 0.0f ? static_cast<double>(x - left) / width * count - 0.5 : 0.0;
  // std::round takes halves away from zero.
  const double nearest = std::round(slot);
  // Catches negative and NaN slots before the unsigned cast.
  if (!(nearest > 0.0)) return 0;
  return std::min(static_cast<std::size_t>(nearest), count - 1);
}

std::size_t trend_label_step(std::size_t count) {
  // Integer division: 30 laps give a step of 2, and fewer than 24 label every lap.
  return std::max<std::size_t>(count / 12, 1);
}

std::string_view trend_stat_name(TrendStat stat) {
  switch (stat) {
    case TrendStat::Max:
      return "max";
    case TrendStat::Min:
      return "min";
    case TrendStat::Avg:
      return translate("moy", "avg");
    case TrendStat::Range:
      return translate("étendue", "range");
  }
  return "";
}

std::string trend_readout_title(const Lap& lap, std::size_t lap_count) {
  return fmt::format("{}  ·  {} s", lap_title(lap, lap_count),
                     localize_numbers(fmt::format("{:.3f}", lap.end - lap.start)));
}

std::string trend_readout_line(std::string_view label, TrendStat stat, double value) {
  const std::string number =
      std::isnan(value) ? std::string("NaN") : localize_numbers(fmt::format("{:.3f}", value));
  return fmt::format("{} {} = {}", label, trend_stat_name(stat), number);
}

}  // namespace vexo
