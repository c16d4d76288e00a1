/*
 * Keeps a list of finished decimations behind one mutex, so that threads can reuse each other's
 * points. A caller tries take first and, on a miss, decimates and calls offer. Both copy the
 * points, so no reference into the list leaves the lock.
 */
#include "plot_window/decimation_share.h"

#include <algorithm>

namespace vexo {

void DecimationShare::clear() {
  const std::lock_guard lock(mutex_);
  entries_.clear();
}

bool DecimationShare::take(const SharedDecimationKey& key, Decimation& out,
                           std::shared_ptr<const MinMaxPyramid>& pyramid) const {
  const std::lock_guard lock(mutex_);
  const auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
  if (it == entries_.end()) return false;
  const SharedDecimation& s = it->second;
  out.points.assign(s.points.begin(), s.points.end());
  out.visible_min = s.visible_min;
  out.visible_max = s.visible_max;
  // An entry without a pyramid leaves the caller's own in place.
  if (s.pyramid) pyramid = s.pyramid;
  return true;
}

void DecimationShare::offer(const SharedDecimationKey& key, const Decimation& d,
                            std::shared_ptr<const MinMaxPyramid> pyramid) {
  const std::lock_guard lock(mutex_);
  const bool known =
      std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
  // Two threads can miss the same key and both offer it; the first entry stays.
  if (known) return;
  entries_.push_back(
      {key, SharedDecimation{d.points, d.visible_min, d.visible_max, std::move(pyramid)}});
}

}  // namespace vexo
