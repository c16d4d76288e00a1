#include "base/staged_copy.h"

#include <algorithm>

namespace vexo {

bool copy_within_budget(Samples& to, std::span<const double> from, CopyBudget& budget) {
  if (to.size() >= from.size()) {
    to.resize(from.size());
    return true;
  }
  // Reserved once: growing by doubling would copy what is already staged again.
  if (to.capacity() < from.size()) to.reserve(from.size());
  const std::size_t count = std::min(from.size() - to.size(), budget.bytes / sizeof(double));
  const auto first = from.begin() + static_cast<std::ptrdiff_t>(to.size());
  to.insert(to.end(), first, first + static_cast<std::ptrdiff_t>(count));
  budget.bytes -= count * sizeof(double);
  return to.size() == from.size();
}

}  // namespace vexo
