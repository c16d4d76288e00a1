/*
 * Turns channels, laps and circuits into plain vectors and labels, each function reading its
 * arguments and returning fresh copies.
 */
#include "session/shell/shell_helpers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/resample.h"

namespace vexo {

std::vector<double> collect_finite_values(std::span<const double> values) {
  std::vector<double> out;
  out.reserve(values.size());
  for (double v : values) {
    if (std::isfinite(v)) out.push_back(v);
  }
  return out;
}

std::pair<std::vector<double>, std::vector<double>> channel_time_and_values(const Dataset& ds,
                                                                            std::size_t index) {
  // No bounds check here: the caller guarantees the index.
  const Channel& ch = ds.channels[index];
  const auto times = effective_time(ds, ch);
  std::vector<double> t(times.begin(), times.end());
  std::vector<double> v(ch.values.begin(), ch.values.end());
  // Scale comes before offset: a raw 10 with scale 2 and offset 1 gives 21.
  if (ch.cal) {
    for (double& x : v) x = x * ch.cal->scale + ch.cal->offset;
  }
  return {std::move(t), std::move(v)};
}

std::pair<std::vector<double>, std::vector<double>> per_lap_relative_series(
    std::span<const double> times, std::span<const double> values, std::span<const Lap> laps) {
  // Inputs of unequal length are cut to the shorter one.
  const std::size_t n = std::min(times.size(), values.size());
  std::vector<double> out(n, std::nan(""));
  const auto t = times.first(n);
  const auto v = values.first(n);
  for (const Lap& lap : laps) {
    const double start[1] = {lap.start};
    // The reference is interpolated at the lap's start, which may fall between two samples. When
    // it is not finite the lap is skipped and its samples stay NaN.
    const double g = resample_linear(t, v, start)[0];
    if (!std::isfinite(g)) continue;
    for (std::size_t i = 0; i < n; ++i) {
      // Both ends count, so a sample on the boundary of two laps takes the value of whichever lap
      // comes later in the list.
      if (t[i] >= lap.start && t[i] <= lap.end && std::isfinite(v[i])) out[i] = v[i] - g;
    }
  }
  return {std::vector<double>(t.begin(), t.end()), std::move(out)};
}

std::string circuit_list_label(const Circuit& circuit) {
  return fmt::format("{}  ({} split(s){}{})", circuit.name, circuit.splits.size(),
                     circuit.finish ? " · arrivée" : "", circuit.georef ? " · recalage" : "");
}

}  // namespace vexo
