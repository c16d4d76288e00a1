#include "analysis/min_max_pyramid.h"

#include <algorithm>
#include <cmath>

namespace vexo {
namespace {

// Walks the range in index order; strict comparisons keep the earlier of equal values.
PyramidNode scan_node(std::span<const double> values, IndexRange range) {
  PyramidNode out;
  for (std::size_t i = range.begin; i < range.end; ++i) {
    const double v = values[i];
    if (!std::isfinite(v)) {
      out.has_missing = true;
      continue;
    }
    if (v < out.min_value) {
      out.min_value = v;
      out.min_index = i;
    }
    if (v > out.max_value) {
      out.max_value = v;
      out.max_index = i;
    }
  }
  return out;
}

// Equal values keep the earlier index whichever side is joined first; an empty side (±∞ and
// kNoIndex) never wins, since the stored values are finite.
void merge_into(PyramidNode& acc, const PyramidNode& other) {
  if (other.min_value < acc.min_value ||
      (other.min_value == acc.min_value && other.min_index < acc.min_index)) {
    acc.min_value = other.min_value;
    acc.min_index = other.min_index;
  }
  if (other.max_value > acc.max_value ||
      (other.max_value == acc.max_value && other.max_index < acc.max_index)) {
    acc.max_value = other.max_value;
    acc.max_index = other.max_index;
  }
  acc.has_missing = acc.has_missing || other.has_missing;
}

RangeExtremes extremes_of(const PyramidNode& node) {
  return {node.min_index, node.max_index, node.has_missing};
}

}  // namespace

RangeExtremes scan_extremes(std::span<const double> values, IndexRange range) {
  return extremes_of(scan_node(values, range));
}

MinMaxPyramid build_min_max_pyramid(std::span<const double> values) {
  MinMaxPyramid pyramid;
  pyramid.value_count = values.size();
  if (values.empty()) return pyramid;
  std::vector<PyramidNode> leaves((values.size() + kPyramidLeaf - 1) / kPyramidLeaf);
  for (std::size_t j = 0; j < leaves.size(); ++j) {
    const std::size_t begin = j * kPyramidLeaf;
    leaves[j] = scan_node(values, {begin, std::min(begin + kPyramidLeaf, values.size())});
  }
  pyramid.levels.push_back(std::move(leaves));
  while (pyramid.levels.back().size() > 1) {
    const std::vector<PyramidNode>& below = pyramid.levels.back();
    std::vector<PyramidNode> level((below.size() + 1) / 2);
    for (std::size_t j = 0; j < level.size(); ++j) {
      level[j] = below[2 * j];
      if (2 * j + 1 < below.size()) merge_into(level[j], below[2 * j + 1]);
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
  PyramidNode out = scan_node(values, {range.begin, first_leaf * kPyramidLeaf});
  merge_into(out, scan_node(values, {end_leaf * kPyramidLeaf, range.end}));
  std::size_t l = first_leaf;
  std::size_t r = end_leaf;
  for (std::size_t k = 0; l < r; ++k, l >>= 1, r >>= 1) {
    const std::vector<PyramidNode>& level = pyramid.levels[k];
    if (l & 1) merge_into(out, level[l++]);
    if (r & 1) merge_into(out, level[--r]);
  }
  return extremes_of(out);
}

ValueRange extreme_values(std::span<const double> values, const RangeExtremes& extremes) {
  ValueRange out;
  if (extremes.min_index != kNoIndex) out.low = values[extremes.min_index];
  if (extremes.max_index != kNoIndex) out.high = values[extremes.max_index];
  return out;
}

}  // namespace vexo
