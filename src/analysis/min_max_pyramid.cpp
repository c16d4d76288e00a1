#include "analysis/min_max_pyramid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "base/numbers.h"
#include "base/platform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexo {
namespace {

// The extremes of the range with the earliest index of each, as a walk from left to right with
// strict comparisons finds them (−0 and +0 compare equal there too), and the values stored
// are the samples', bit for bit. Without branches on the values: a running minimum mispredicts
// on about every new extreme, which on noisy data costs more than the loads. Two lanes each
// keep the earliest extreme of every other sample; on equal values the earlier index wins.
PyramidNode scan_node(std::span<const double> values, IndexRange range) {
  const double* v = values.data();
  std::size_t i = range.begin;
  double low = kInf;
  double high = -kInf;
  double low_at = -1.0;  // indices are exact in a double, and blend with the values
  double high_at = -1.0;
  bool missing = false;
#if defined(__SSE2__)
  if (range.end - i >= 4) {
    const __m128d inf = _mm_set1_pd(kInf);
    const __m128d neg_inf = _mm_set1_pd(-kInf);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fff'ffff'ffff'ffff));
    const auto select = [](__m128d mask, __m128d a, __m128d b) {
      return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
    };
    // Four lanes in two pairs, so that consecutive samples do not wait on each other.
    struct Lanes {
      __m128d lo, hi, lo_at, hi_at, at;
    };
    Lanes pair[2];
    for (int k = 0; k < 2; ++k) {
      pair[k] = {inf, neg_inf, _mm_set1_pd(-1.0), _mm_set1_pd(-1.0),
                 _mm_set_pd(static_cast<double>(i + 2 * k + 1), static_cast<double>(i + 2 * k))};
    }
    __m128d all_finite = _mm_castsi128_pd(_mm_set1_epi64x(-1));
    // A non-finite sample takes part as +∞ in the minimum and −∞ in the maximum, which never
    // replace anything; min(a, b) is a < b ? a : b, the walk's strict comparison.
    const auto step = [&](Lanes& l, __m128d x, __m128d advance) {
      const __m128d finite = _mm_cmplt_pd(_mm_and_pd(x, magnitude), inf);  // false for NaN
      all_finite = _mm_and_pd(all_finite, finite);
      const __m128d for_lo = select(finite, x, inf);
      const __m128d for_hi = select(finite, x, neg_inf);
      l.lo_at = select(_mm_cmplt_pd(for_lo, l.lo), l.at, l.lo_at);
      l.hi_at = select(_mm_cmpgt_pd(for_hi, l.hi), l.at, l.hi_at);
      l.lo = _mm_min_pd(for_lo, l.lo);
      l.hi = _mm_max_pd(for_hi, l.hi);
      l.at = _mm_add_pd(l.at, advance);
    };
    const __m128d four = _mm_set1_pd(4.0);
    for (; i + 4 <= range.end; i += 4) {
      step(pair[0], _mm_loadu_pd(v + i), four);
      step(pair[1], _mm_loadu_pd(v + i + 2), four);
    }
    if (i + 2 <= range.end) {
      step(pair[0], _mm_loadu_pd(v + i), four);
      i += 2;
    }
    // Equal extremes of different lanes: the earlier index wins.
    const auto lane = [](__m128d r, int k) {
      return _mm_cvtsd_f64(k == 0 ? r : _mm_unpackhi_pd(r, r));
    };
    for (int p = 0; p < 2; ++p) {
      for (int k = 0; k < 2; ++k) {
        const double l = lane(pair[p].lo, k);
        const double l_at = lane(pair[p].lo_at, k);
        if (l < low || (l == low && l_at < low_at)) {
          low = l;
          low_at = l_at;
        }
        const double h = lane(pair[p].hi, k);
        const double h_at = lane(pair[p].hi_at, k);
        if (h > high || (h == high && h_at < high_at)) {
          high = h;
          high_at = h_at;
        }
      }
    }
    missing = _mm_movemask_pd(all_finite) != 3;
  }
#endif
  for (; i < range.end; ++i) {
    const double x = v[i];
    if (!std::isfinite(x)) {
      missing = true;
      continue;
    }
    if (x < low) {
      low = x;
      low_at = static_cast<double>(i);
    }
    if (x > high) {
      high = x;
      high_at = static_cast<double>(i);
    }
  }
  PyramidNode out;
  out.has_missing = missing;
  if (low_at >= 0.0) {
    out.min_value = low;
    out.min_index = static_cast<std::size_t>(low_at);
    out.max_value = high;
    out.max_index = static_cast<std::size_t>(high_at);
  }
  return out;
}

// Equal values keep the earlier index whichever side is joined first; an empty side (±∞ and
// kNoIndex) never wins, since the stored values are finite.
inline void merge_into(PyramidNode& acc, const PyramidNode& other) {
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

constexpr std::uint32_t kMissingBit = 0x8000'0000;

StoredPyramidNode stored(const PyramidNode& node) {
  StoredPyramidNode out;
  out.min_value = node.min_value;
  out.max_value = node.max_value;
  if (node.min_index != kNoIndex) {
    out.min_index = static_cast<std::uint32_t>(node.min_index);
    out.max_index_missing = static_cast<std::uint32_t>(node.max_index);
  }
  if (node.has_missing) out.max_index_missing |= kMissingBit;
  return out;
}

inline std::size_t index_of(std::uint32_t stored_index) {
  return stored_index == StoredPyramidNode::kNoStoredIndex ? kNoIndex : stored_index;
}

inline void merge_into(PyramidNode& acc, const StoredPyramidNode& other) {
  PyramidNode wide;
  wide.min_value = other.min_value;
  wide.max_value = other.max_value;
  wide.min_index = index_of(other.min_index);
  wide.max_index = index_of(other.max_index_missing & ~kMissingBit);
  wide.has_missing = (other.max_index_missing & kMissingBit) != 0;
  merge_into(acc, wide);
}

inline void prefetch_values(const double* first, const double* last) {
  constexpr std::uintptr_t kLine = 64;
  auto p = reinterpret_cast<std::uintptr_t>(first) & ~(kLine - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(last);
  for (; p < end; p += kLine) __builtin_prefetch(reinterpret_cast<const void*>(p));
}

// A node may straddle two cache lines.
inline void prefetch_node(const StoredPyramidNode* node) {
  __builtin_prefetch(node);
  __builtin_prefetch(reinterpret_cast<const char*>(node) + sizeof(StoredPyramidNode) - 1);
}

}  // namespace

RangeExtremes scan_extremes(std::span<const double> values, IndexRange range) {
  // Kept a plain walk, the reference the vectorised scan of the pyramid is held to.
  RangeExtremes out;
  double low = kInf;
  double high = -kInf;
  for (std::size_t i = range.begin; i < range.end; ++i) {
    const double v = values[i];
    if (!std::isfinite(v)) {
      out.has_missing = true;
      continue;
    }
    if (v < low) {
      low = v;
      out.min_index = i;
    }
    if (v > high) {
      high = v;
      out.max_index = i;
    }
  }
  return out;
}

namespace {

constexpr std::size_t kBlockLevels = 6;  // 2^6 = kPyramidBlockLeaves
static_assert(std::size_t{1} << kBlockLevels == kPyramidBlockLeaves);

std::size_t floor_log2(std::size_t x) {
  return static_cast<std::size_t>(std::bit_width(x)) - 1;
}

// The join of whole leaves [l, r), l < r.
template <class Visit>
void visit_leaf_range(const MinMaxPyramid& p, std::size_t l, std::size_t r, const Visit& visit) {
  const std::size_t first_block = l / kPyramidBlockLeaves;
  const std::size_t last_block = (r - 1) / kPyramidBlockLeaves;
  if (first_block == last_block) {
    // Inside one aligned block the walk up stays within the kept levels, but for the block
    // as a whole, which is its own node.
    std::size_t k = 0;
    for (; l < r && k < p.levels.size(); ++k, l >>= 1, r >>= 1) {
      const StoredPyramidNode* level = p.levels[k].data();
      if (l & 1) visit(level + l++);
      if (r & 1) visit(level + --r);
    }
    if (l < r) visit(&p.blocks[0][l]);
    return;
  }
  visit(&p.to_block_end[l]);
  visit(&p.from_block_start[r - 1]);
  if (last_block - first_block >= 2) {
    const std::size_t between = last_block - first_block - 1;
    const std::size_t k = floor_log2(between);
    const StoredPyramidNode* spans = p.blocks[k].data();
    visit(spans + first_block + 1);
    // Overlaps the first span unless `between` is a power of two: joining a node twice
    // changes nothing, ties included.
    visit(spans + last_block - (std::size_t{1} << k));
  }
}

}  // namespace

MinMaxPyramid build_min_max_pyramid(std::span<const double> values) {
  MinMaxPyramid pyramid;
  pyramid.value_count = values.size();
  if (values.empty() || values.size() > kMaxPyramidSamples) return pyramid;
  // The nodes are read at scattered places by every redraw: large pages, asked for before
  // the nodes are first written, spare those reads a page-table walk each.
  const auto level_of = [](std::size_t n) {
    std::vector<StoredPyramidNode> level;
    level.reserve(n);
    platform::prefer_large_pages(level.data(), n * sizeof(StoredPyramidNode));
    level.resize(n);
    return level;
  };
  const auto join = [](const StoredPyramidNode& a, const StoredPyramidNode& b) {
    PyramidNode run;
    merge_into(run, a);
    merge_into(run, b);
    return stored(run);
  };
  const std::size_t leaf_count = (values.size() + kPyramidLeaf - 1) / kPyramidLeaf;
  std::vector<StoredPyramidNode> leaves = level_of(leaf_count);
  for (std::size_t j = 0; j < leaves.size(); ++j) {
    const std::size_t begin = j * kPyramidLeaf;
    leaves[j] = stored(scan_node(values, {begin, std::min(begin + kPyramidLeaf, values.size())}));
  }
  pyramid.levels.push_back(std::move(leaves));
  while (pyramid.levels.size() < kBlockLevels && pyramid.levels.back().size() > 1) {
    const std::vector<StoredPyramidNode>& below = pyramid.levels.back();
    std::vector<StoredPyramidNode> level = level_of((below.size() + 1) / 2);
    for (std::size_t j = 0; j < level.size(); ++j) {
      level[j] = 2 * j + 1 < below.size() ? join(below[2 * j], below[2 * j + 1]) : below[2 * j];
    }
    pyramid.levels.push_back(std::move(level));
  }

  const std::vector<StoredPyramidNode>& leaf = pyramid.levels.front();
  pyramid.from_block_start = level_of(leaf_count);
  pyramid.to_block_end = level_of(leaf_count);
  const std::size_t block_count = (leaf_count + kPyramidBlockLeaves - 1) / kPyramidBlockLeaves;
  std::vector<StoredPyramidNode> whole = level_of(block_count);
  for (std::size_t b = 0; b < block_count; ++b) {
    const std::size_t begin = b * kPyramidBlockLeaves;
    const std::size_t end = std::min(begin + kPyramidBlockLeaves, leaf_count);
    PyramidNode run;
    for (std::size_t j = begin; j < end; ++j) {
      merge_into(run, leaf[j]);
      pyramid.from_block_start[j] = stored(run);
    }
    run = PyramidNode{};
    for (std::size_t j = end; j-- > begin;) {
      merge_into(run, leaf[j]);
      pyramid.to_block_end[j] = stored(run);
    }
    whole[b] = stored(run);
  }
  pyramid.blocks.push_back(std::move(whole));
  for (std::size_t span = 2; span <= block_count; span *= 2) {
    const std::vector<StoredPyramidNode>& half = pyramid.blocks.back();
    std::vector<StoredPyramidNode> next = level_of(block_count - span + 1);
    for (std::size_t m = 0; m < next.size(); ++m) next[m] = join(half[m], half[m + span / 2]);
    pyramid.blocks.push_back(std::move(next));
  }
  return pyramid;
}

std::size_t MinMaxPyramid::node_bytes() const {
  std::size_t nodes = from_block_start.size() + to_block_end.size();
  for (const auto& level : levels) nodes += level.size();
  for (const auto& span : blocks) nodes += span.size();
  return nodes * sizeof(StoredPyramidNode);
}

PyramidNode pyramid_range_node(const MinMaxPyramid& pyramid, std::span<const double> values,
                               IndexRange range) {
  // Whole leaves strictly inside the range come from the pyramid, the ragged ends are walked.
  const std::size_t first_leaf = (range.begin + kPyramidLeaf - 1) / kPyramidLeaf;
  const std::size_t end_leaf = range.end / kPyramidLeaf;
  if (pyramid.value_count != values.size() || pyramid.levels.empty() || first_leaf >= end_leaf) {
    return scan_node(values, range);
  }
  PyramidNode out = scan_node(values, {range.begin, first_leaf * kPyramidLeaf});
  merge_into(out, scan_node(values, {end_leaf * kPyramidLeaf, range.end}));
  visit_leaf_range(pyramid, first_leaf, end_leaf,
                   [&](const StoredPyramidNode* node) { merge_into(out, *node); });
  return out;
}

RangeExtremes pyramid_extremes(const MinMaxPyramid& pyramid, std::span<const double> values,
                               IndexRange range) {
  return extremes_of(pyramid_range_node(pyramid, values, range));
}

void prefetch_pyramid_range(const MinMaxPyramid& pyramid, std::span<const double> values,
                            IndexRange range) {
  if (range.begin >= range.end || range.end > values.size()) return;
  const double* v = values.data();
  const std::size_t first_leaf = (range.begin + kPyramidLeaf - 1) / kPyramidLeaf;
  const std::size_t end_leaf = range.end / kPyramidLeaf;
  if (pyramid.value_count != values.size() || pyramid.levels.empty() || first_leaf >= end_leaf) {
    prefetch_values(v + range.begin, v + range.end);
    return;
  }
  prefetch_values(v + range.begin, v + first_leaf * kPyramidLeaf);
  prefetch_values(v + end_leaf * kPyramidLeaf, v + range.end);
  visit_leaf_range(pyramid, first_leaf, end_leaf, prefetch_node);
}

void merge_pyramid_nodes(PyramidNode& acc, const PyramidNode& other) {
  merge_into(acc, other);
}

ValueRange extreme_values(std::span<const double> values, const RangeExtremes& extremes) {
  ValueRange out;
  if (extremes.min_index != kNoIndex) out.low = values[extremes.min_index];
  if (extremes.max_index != kNoIndex) out.high = values[extremes.max_index];
  return out;
}

}  // namespace vexo
