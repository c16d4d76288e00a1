#pragma once
// Small sessions for the plot window tests.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "data/dataset.h"
#include "testing/samples_compare.h"

namespace vexo::testing {

// A session on `n` samples every `dt` seconds from 0, with the given channels on that base.
inline Dataset session_of(std::size_t n, double dt,
                          std::vector<std::pair<std::string, std::vector<double>>> channels) {
  Dataset ds;
  ds.time.resize(n);
  for (std::size_t i = 0; i < n; ++i) ds.time[i] = static_cast<double>(i) * dt;
  for (auto& [name, values] : channels) {
    Channel ch;
    ch.name = name;
    ch.values = to_samples(values);
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

inline std::vector<double> ramp(std::size_t n, double step = 1.0) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<double>(i) * step;
  return v;
}

}  // namespace vexo::testing
