#pragma once
// Small projections of channels, laps and circuits.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data/circuit_library.h"
#include "data/dataset.h"
#include "data/lap.h"

namespace vexo {

std::vector<double> collect_finite_values(std::span<const double> values);

// The channel's effective times and its values with the calibration applied. `index` valid.
std::pair<std::vector<double>, std::vector<double>> channel_time_and_values(const Dataset& ds,
                                                                            std::size_t index);

// Values relative to each lap's start value (NaN outside every lap).
std::pair<std::vector<double>, std::vector<double>> per_lap_relative_series(
    std::span<const double> times, std::span<const double> values, std::span<const Lap> laps);

std::string circuit_list_label(const Circuit& circuit);

}  // namespace vexo
