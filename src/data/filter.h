#pragma once
// The signal filter attached to a channel or a plot curve. Applying it lives with the
// signal processing; the model only carries the choice.

#include <variant>

namespace vexo {

struct FilterNone {
  bool operator==(const FilterNone&) const = default;
};
struct FilterLowPass {
  double cutoff_hz = 0.0;
  bool operator==(const FilterLowPass&) const = default;
};
struct FilterMovingAverage {
  double window_ms = 0.0;
  bool operator==(const FilterMovingAverage&) const = default;
};

// Variant order is the persisted order: None, LowPass, MovingAverage.
using Filter = std::variant<FilterNone, FilterLowPass, FilterMovingAverage>;

}  // namespace vexo
