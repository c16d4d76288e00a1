/*
 * Holds one frame's finished decimations, pyramids and displayed values in lists searched from the
 * front under one mutex. match_values has to run before a curve's key is made: keys compare
 * addresses, so equal values held in two lists would miss each other. A failed take is followed by
 * decimating and an offer.
 */
#include "plot_model/time/decimation_share.h"

#include <algorithm>

namespace vexo {

void DecimationShare::clear() {
  const std::lock_guard lock(mutex_);
  entries_.clear();
  pyramids_.clear();
  values_.clear();
}

bool DecimationShare::take(const SharedDecimationKey& key, Decimation& out,
                           std::shared_ptr<const MinMaxPyramid>& pyramid) const {
  const std::lock_guard lock(mutex_);
  const auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
  if (it == entries_.end()) return false;
  const SharedDecimation& s = it->second;
  // Copies into the storage `out` already has, so enough capacity there means no allocation.
  out.points.assign(s.points.begin(), s.points.end());
  out.visible_min = s.visible_min;
  out.visible_max = s.visible_max;
  if (s.pyramid) pyramid = s.pyramid;
  return true;
}

void DecimationShare::offer(const SharedDecimationKey& key, const Decimation& d,
                            std::shared_ptr<const MinMaxPyramid> pyramid) {
  const std::lock_guard lock(mutex_);
  const bool known =
      std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
  // Two threads can both miss in take and make the same points; the first offer stays.
  if (known) return;
  entries_.push_back(
      {key, SharedDecimation{d.points, d.visible_min, d.visible_max, std::move(pyramid)}});
}

std::shared_ptr<const MinMaxPyramid> DecimationShare::pyramid(
    std::span<const double> values, std::shared_ptr<const MinMaxPyramid> known) {
  std::shared_ptr<PyramidSlot> slot;
  {
    const std::lock_guard lock(mutex_);
    const SeriesAddress address = SeriesAddress::of(values);
    const auto it = std::find_if(pyramids_.begin(), pyramids_.end(),
                                 [&](const PyramidEntry& e) { return e.values == address; });
    if (it != pyramids_.end()) {
      // The slot is held by shared pointer, so it stays put when another thread's push_back moves
      // the entries.
      slot = it->slot;
    } else {
      slot = std::make_shared<PyramidSlot>();
      pyramids_.push_back({address, slot});
    }
  }
  // Outside the share's lock: the other series' pyramids are built meanwhile.
  std::call_once(slot->built, [&] {
    // Only the call that runs this uses its `known`. If building throws, the flag stays unset and
    // the next caller tries again.
    slot->pyramid = known ? std::move(known)
                          : std::make_shared<const MinMaxPyramid>(build_min_max_pyramid(values));
  });
  // Read without the lock: call_once returns only after the pyramid is stored.
  return slot->pyramid;
}

void DecimationShare::match_values(std::shared_ptr<const DisplayedValues>& values) {
  if (!values) return;
  const std::lock_guard lock(mutex_);
  const auto it = std::find_if(values_.begin(), values_.end(), [&](const auto& v) {
    return v->made_from == values->made_from && v->values.size() == values->values.size();
  });
  if (it == values_.end()) {
    values_.push_back(values);
  } else {
    // The curve lets go of its own list here and points to the first one offered.
    values = *it;
  }
}

}  // namespace vexo
