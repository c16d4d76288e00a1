#pragma once
// The channels a fusion mode returns: computed, on the session time base, no unit.

#include <string>
#include <vector>

#include "data/dataset.h"

namespace vexo::fusion {

inline Channel fused_channel(std::string name, const std::vector<double>& values) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = Samples(values.begin(), values.end());
  ch.is_virtual = true;
  return ch;
}

}  // namespace vexo::fusion
