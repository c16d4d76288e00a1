#include "plot_model/reports/lap_stats.h"

#include <bit>

#include "base/parallel_for.h"
#include "plot_model/common/curve_display.h"

namespace vexo {
namespace {

struct KeyHash {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void fold(std::uint64_t word) { h = (h ^ word) * 0x100000001b3ull; }
  void fold(double value) { fold(std::bit_cast<std::uint64_t>(value)); }
};

}  // namespace

std::uint64_t lap_stats_key(const PlotWindow& window, const Dataset& session,
                            std::span<const Lap> laps) {
  KeyHash key;
  for (const Lap& lap : laps) {
    key.fold(lap.start);
    key.fold(lap.end);
  }
  for (const PlotCurve& curve : window.curves) {
    key.fold(static_cast<std::uint64_t>(curve.channel));
    key.fold(curve.full_min);
    key.fold(curve.full_max);
    key.fold(static_cast<std::uint64_t>(curve_value_count(curve, session)));
    // A new filter or calibration may keep the range and the length; the version changes
    // with every refresh of the values, so the table does not outlive them.
    key.fold(curve.data_version);
  }
  return key.h;
}

LapStatsTable collect_lap_curve_stats(const PlotWindow& window, const Dataset& session,
                                      std::span<const Lap> laps) {
  std::vector<CurveSeries> series;
  series.reserve(window.curves.size());
  std::size_t samples = 0;
  for (const PlotCurve& curve : window.curves) {
    series.push_back(curve_series(curve, session));
    samples += series.back().values.size();
  }
  LapStatsTable table(window.curves.size(), std::vector<LapCurveStats>(laps.size()));
  // One task per (curve, lap), each writing its own record: a change of laps on long
  // recordings scans every curve again, which on one core takes longer than a frame may.
  const auto task = [&](std::size_t i) {
    const std::size_t c = i / laps.size(), l = i % laps.size();
    table[c][l] = lap_curve_stats(series[c].times, series[c].values, laps[l].start, laps[l].end);
  };
  const std::size_t tasks = series.size() * laps.size();
  constexpr std::size_t kSerialSamples = std::size_t{1} << 18;
  if (samples < kSerialSamples || !parallel_for(tasks, task)) {
    for (std::size_t i = 0; i < tasks; ++i) task(i);
  }
  return table;
}

LapStatsTable lap_stats_cache(PlotWindow& window, const Dataset& session,
                              std::span<const Lap> laps) {
  const std::uint64_t key = lap_stats_key(window, session, laps);
  if (!window.lap_stats || window.lap_stats_key != key) {
    window.lap_stats = collect_lap_curve_stats(window, session, laps);
    window.lap_stats_key = key;
  }
  return *window.lap_stats;
}

void remove_window_curve(PlotWindow& window, std::size_t index) {
  if (index >= window.curves.size()) return;
  window.curves.erase(window.curves.begin() + static_cast<std::ptrdiff_t>(index));
  window.gg_points.reset();
  window.lap_stats.reset();
}

}  // namespace vexo
