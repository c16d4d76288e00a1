#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/virtual_channels.h"
#include "data/dataset.h"

namespace vexo {

// A worker's answer: its copy of the session with the formula channels computed, in `order`.
struct FormulaRecomputeResult {
  std::uint64_t generation = 0;
  std::shared_ptr<Dataset> data;
  std::vector<std::size_t> order;
  std::vector<FormulaRefusal> refusals;
};

}  // namespace vexo
