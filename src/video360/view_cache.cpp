#include "video360/view_cache.h"

#include <algorithm>

namespace vexo {
namespace {

bool same_stitch(const std::optional<SeamOffsets>& a, const std::optional<SeamOffsets>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  for (std::size_t i = 0; i < a->size(); ++i) {
    const SeamOffset& p = (*a)[i];
    const SeamOffset& q = (*b)[i];
    if (p.present != q.present) return false;
    // A position nobody marks present is left over, not part of the view.
    if (p.present != 0 && !(p.position == q.position)) return false;
  }
  return true;
}

}  // namespace

bool operator==(const ViewKey& a, const ViewKey& b) {
  // Quat's own == compares its floats exactly, so a NaN never matches.
  return a.orientation == b.orientation && same_stitch(a.stitch, b.stitch) &&
         a.geometry == b.geometry && a.yaw == b.yaw && a.pitch == b.pitch && a.fov == b.fov &&
         a.width == b.width && a.height == b.height;
}

void forget_view_key(ViewCache& cache, const ViewKey& key) {
  const auto it = std::find(cache.seen.begin(), cache.seen.end(), key);
  if (it != cache.seen.end()) cache.seen.erase(it);
}

}  // namespace vexo
