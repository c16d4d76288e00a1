#include "analysis/lap_boundary_changes.h"

#include <algorithm>

namespace vexo {

std::vector<DroppedBoundary> dropped_boundaries(std::span<const Lap> before,
                                                std::span<const Lap> after) {
  constexpr double kSameTime = 1e-6;
  std::vector<DroppedBoundary> out;
  for (std::size_t i = 0; i + 1 < before.size(); ++i) {
    const double t = before[i].end;
    // Laps are ordered by start: the one holding t is the last that starts before it.
    const auto next = std::upper_bound(after.begin(), after.end(), t,
                                       [](double x, const Lap& lap) { return x < lap.start; });
    if (next == after.begin()) continue;
    const Lap& holder = *(next - 1);
    if (t - holder.start > kSameTime && holder.end - t > kSameTime) {
      out.push_back(DroppedBoundary{t, i, holder.start});
    }
  }
  return out;
}

}  // namespace vexo
