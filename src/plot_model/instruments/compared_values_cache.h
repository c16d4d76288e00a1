#pragma once
// The filtered values of the compared channels a values window reads, kept between frames: a
// filter runs over the whole channel, too slow to redo for every band of every frame.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "data/dataset.h"
#include "data/filter.h"
#include "plot_model/common/plot_curve.h"

namespace vexo {

// What a list was computed from: the compared session and channel, the samples, the
// calibration that applied and both filters.
struct ComparedValuesKey {
  const Dataset* dataset = nullptr;
  std::size_t channel = 0;
  SeriesAddress raw;
  std::optional<std::pair<double, double>> calibration;  // scale, offset
  Filter channel_filter = FilterNone{};
  Filter curve_filter = FilterNone{};
  bool operator==(const ComparedValuesKey&) const = default;
};

struct ComparedValuesCache {
  struct Entry {
    ComparedValuesKey key;
    std::vector<double> values;
    bool used = false;  // read since the last sweep
  };
  std::vector<Entry> entries;
};

}  // namespace vexo
