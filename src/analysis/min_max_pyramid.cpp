#include "analysis/min_max_pyramid.h"

#include <algorithm>
#include <cmath>

namespace vexo {
namespace {

// Whether candidate index c should replace the kept index k for the minimum (or, with
// `greater`, the maximum). Both hold finite values when set. Equal values keep the earlier
// index whichever side is merged first.
template <bool greater>
bool better(std::span<const double> values, std::size_t c, std::size_t k) {
  if (c == kNoIndex) return false;
  if (k == kNoIndex) return true;
  const double vc = values[c];
  const double vk = values[k];
  if (greater ? vc > vk : vc < vk) return true;
  return vc == vk && c < k;
}

void merge_into(RangeExtremes& acc, const RangeExtremes& other, std::span<const double> values) {
  if (better<false>(values, other.min_index, acc.min_index)) acc.min_index = other.min_index;
  if (better<true>(values, other.max_index, acc.max_index)) acc.max_index = other.max_index;
  acc.has_missing = acc.has_missing || other.has_missing;
}

}  // namespace

RangeExtremes scan_extremes(std::span<const double> values, IndexRange range) {
  RangeExtremes out;
  for (std::size_t i = range.begin; i < range.end; ++i) {
    const double v = values[i];
    if (!std::isfinite(v)) {
      out.has_missing = true;
      continue;
    }
    if (out.min_index == kNoIndex || v < values[out.min_index]) out.min_index = i;
    if (out.max_index == kNoIndex || v > values[out.max_index]) out.max_index = i;
  }
  return out;
}

MinMaxPyramid build_min_max_pyramid(std::span<const double> values) {
  MinMaxPyramid pyramid;
  pyramid.value_count = values.size();
  if (values.empty()) return pyramid;
  std::vector<RangeExtremes> leaves((values.size() + kPyramidLeaf - 1) / kPyramidLeaf);
  for (std::size_t j = 0; j < leaves.size(); ++j) {
    const std::size_t begin = j * kPyramidLeaf;
    leaves[j] = scan_extremes(values, {begin, std::min(begin + kPyramidLeaf, values.size())});
  }
  pyramid.levels.push_back(std::move(leaves));
  while (pyramid.levels.back().size() > 1) {
    const std::vector<RangeExtremes>& below = pyramid.levels.back();
    std::vector<RangeExtremes> level((below.size() + 1) / 2);
    for (std::size_t j = 0; j < level.size(); ++j) {
      level[j] = below[2 * j];
      if (2 * j + 1 < below.size()) merge_into(level[j], below[2 * j + 1], values);
    }
    pyramid.levels.push_back(std::move(level));
  }
  return pyramid;
}

RangeExtremes pyramid_extremes(const MinMaxPyramid& pyramid, std::span<const double> values,
                               IndexRange range) {
  // Whole leaves strictly inside the range come from the pyramid, the ragged ends are walked.
  const std::size_t first_leaf = (range.begin + kPyramidLeaf - 1) / kPyramidLeaf;
  const std::size_t end_leaf = range.end / kPyramidLeaf;
  if (pyramid.value_count != values.size() || first_leaf >= end_leaf) {
    return scan_extremes(values, range);
  }
  RangeExtremes out = scan_extremes(values, {range.begin, first_leaf * kPyramidLeaf});
  merge_into(out, scan_extremes(values, {end_leaf * kPyramidLeaf, range.end}), values);
  std::size_t l = first_leaf;
  std::size_t r = end_leaf;
  for (std::size_t k = 0; l < r; ++k, l >>= 1, r >>= 1) {
    const std::vector<RangeExtremes>& level = pyramid.levels[k];
    if (l & 1) merge_into(out, level[l++], values);
    if (r & 1) merge_into(out, level[--r], values);
  }
  return out;
}

ValueRange extreme_values(std::span<const double> values, const RangeExtremes& extremes) {
  ValueRange out;
  if (extremes.min_index != kNoIndex) out.low = values[extremes.min_index];
  if (extremes.max_index != kNoIndex) out.high = values[extremes.max_index];
  return out;
}

}  // namespace vexo
