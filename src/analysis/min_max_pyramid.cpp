#include "analysis/min_max_pyramid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "base/platform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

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
constexpr std::size_t kBlockSamples = kPyramidLeaf * kPyramidBlockLeaves;
constexpr std::uint16_t kNoOffset = PyramidLeafRecord::kNoOffset;
constexpr std::uint16_t kMissingOffsetBit = 0x8000;

std::size_t floor_log2(std::size_t x) {
  return static_cast<std::size_t>(std::bit_width(x)) - 1;
}

// The first sample of the block of a leaf: where the offsets of its running joins count from.
inline std::size_t block_base(std::size_t leaf) {
  return leaf / kPyramidBlockLeaves * kBlockSamples;
}

// A running join as a record keeps it, widened.
inline PyramidNode join_of(double low, double high, std::uint16_t low_at,
                           std::uint16_t high_at_missing, std::size_t base) {
  const std::uint16_t high_at = high_at_missing & ~kMissingOffsetBit;
  PyramidNode out;
  out.min_value = low;
  out.max_value = high;
  out.min_index = low_at == kNoOffset ? kNoIndex : base + low_at;
  out.max_index = high_at == kNoOffset ? kNoIndex : base + high_at;
  out.has_missing = (high_at_missing & kMissingOffsetBit) != 0;
  return out;
}

// The offsets of a running join over leaves of the block starting at sample `base`.
struct JoinOffsets {
  std::uint16_t low_at = kNoOffset;
  std::uint16_t high_at_missing = kNoOffset;
};
JoinOffsets offsets_of(const PyramidNode& node, std::size_t base) {
  JoinOffsets out;
  if (node.min_index != kNoIndex) {
    out.low_at = static_cast<std::uint16_t>(node.min_index - base);
    out.high_at_missing = static_cast<std::uint16_t>(node.max_index - base);
  }
  if (node.has_missing) out.high_at_missing |= kMissingOffsetBit;
  return out;
}

// Where the running joins of a leaf are kept: from its block's start up to leaf x in the
// record after the next one, from leaf x to its block's end in the record before its own.
inline const PyramidLeafRecord& record_with_join_to(const MinMaxPyramid& p, std::size_t x) {
  return p.records[x + 2];
}
inline const PyramidLeafRecord& record_with_join_from(const MinMaxPyramid& p, std::size_t x) {
  return p.records[x];
}
inline const StoredPyramidNode& leaf_node(const MinMaxPyramid& p, std::size_t leaf) {
  return p.records[leaf + 1].leaf;
}

// The join of whole leaves [l, r), l < r: `node` is given the stored nodes to join, `join_to`
// and `join_from` the leaves whose running joins (from the block's start up to the leaf,
// from the leaf to the block's end) are to be joined.
template <class Node, class JoinTo, class JoinFrom>
void visit_leaf_range(const MinMaxPyramid& p, std::size_t l, std::size_t r, const Node& node,
                      const JoinTo& join_to, const JoinFrom& join_from) {
  const std::size_t first_block = l / kPyramidBlockLeaves;
  const std::size_t last_block = (r - 1) / kPyramidBlockLeaves;
  if (first_block == last_block) {
    // Inside one aligned block the walk up stays within the kept levels, but for the block
    // as a whole, which is its own node.
    if (l & 1) node(&leaf_node(p, l++));
    if (r & 1) node(&leaf_node(p, --r));
    l >>= 1;
    r >>= 1;
    for (std::size_t k = 0; l < r && k < p.levels.size(); ++k, l >>= 1, r >>= 1) {
      const StoredPyramidNode* level = p.levels[k].data();
      if (l & 1) node(level + l++);
      if (r & 1) node(level + --r);
    }
    if (l < r) node(&p.blocks[0][l]);
    return;
  }
  join_from(l);
  join_to(r - 1);
  if (last_block - first_block >= 2) {
    const std::size_t between = last_block - first_block - 1;
    const std::size_t k = floor_log2(between);
    const StoredPyramidNode* spans = p.blocks[k].data();
    node(spans + first_block + 1);
    // Overlaps the first span unless `between` is a power of two: joining a node twice
    // changes nothing, ties included.
    node(spans + last_block - (std::size_t{1} << k));
  }
}

}  // namespace

MinMaxPyramid build_min_max_pyramid(std::span<const double> values) {
  MinMaxPyramid pyramid;
  pyramid.value_count = values.size();
  if (values.empty() || values.size() > kMaxPyramidSamples) return pyramid;
  // The nodes are read at scattered places by every redraw: large pages, asked for before
  // the nodes are first written, spare those reads a page-table walk each.
  const auto level_of = [](std::size_t n, auto empty_node) {
    std::vector<decltype(empty_node)> level;
    level.reserve(n);
    platform::prefer_large_pages(level.data(), n * sizeof(empty_node));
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
  pyramid.records = level_of(leaf_count + 2, PyramidLeafRecord{});
  std::vector<PyramidLeafRecord>& records = pyramid.records;
  for (std::size_t j = 0; j < leaf_count; ++j) {
    const std::size_t begin = j * kPyramidLeaf;
    records[j + 1].leaf =
        stored(scan_node(values, {begin, std::min(begin + kPyramidLeaf, values.size())}));
  }
  if (leaf_count > 1) {
    std::vector<StoredPyramidNode> level = level_of((leaf_count + 1) / 2, StoredPyramidNode{});
    for (std::size_t j = 0; j < level.size(); ++j) {
      level[j] = 2 * j + 1 < leaf_count
                     ? join(leaf_node(pyramid, 2 * j), leaf_node(pyramid, 2 * j + 1))
                     : leaf_node(pyramid, 2 * j);
    }
    pyramid.levels.push_back(std::move(level));
  }
  while (!pyramid.levels.empty() && pyramid.levels.size() + 1 < kBlockLevels &&
         pyramid.levels.back().size() > 1) {
    const std::vector<StoredPyramidNode>& below = pyramid.levels.back();
    std::vector<StoredPyramidNode> level = level_of((below.size() + 1) / 2, StoredPyramidNode{});
    for (std::size_t j = 0; j < level.size(); ++j) {
      level[j] = 2 * j + 1 < below.size() ? join(below[2 * j], below[2 * j + 1]) : below[2 * j];
    }
    pyramid.levels.push_back(std::move(level));
  }

  const std::size_t block_count = (leaf_count + kPyramidBlockLeaves - 1) / kPyramidBlockLeaves;
  std::vector<StoredPyramidNode> whole = level_of(block_count, StoredPyramidNode{});
  for (std::size_t b = 0; b < block_count; ++b) {
    const std::size_t begin = b * kPyramidBlockLeaves;
    const std::size_t end = std::min(begin + kPyramidBlockLeaves, leaf_count);
    const std::size_t base = b * kBlockSamples;
    PyramidNode run;
    for (std::size_t j = begin; j < end; ++j) {
      merge_into(run, leaf_node(pyramid, j));
      PyramidLeafRecord& at = records[j + 2];
      const JoinOffsets o = offsets_of(run, base);
      at.before_min = run.min_value;
      at.before_max = run.max_value;
      at.before_min_at = o.low_at;
      at.before_max_at_missing = o.high_at_missing;
    }
    run = PyramidNode{};
    for (std::size_t j = end; j-- > begin;) {
      merge_into(run, leaf_node(pyramid, j));
      PyramidLeafRecord& at = records[j];
      const JoinOffsets o = offsets_of(run, base);
      at.after_min = run.min_value;
      at.after_max = run.max_value;
      at.after_min_at = o.low_at;
      at.after_max_at_missing = o.high_at_missing;
    }
    whole[b] = stored(run);
  }
  pyramid.blocks.push_back(std::move(whole));
  for (std::size_t span = 2; span <= block_count; span *= 2) {
    const std::vector<StoredPyramidNode>& half = pyramid.blocks.back();
    std::vector<StoredPyramidNode> next = level_of(block_count - span + 1, StoredPyramidNode{});
    for (std::size_t m = 0; m < next.size(); ++m) next[m] = join(half[m], half[m + span / 2]);
    pyramid.blocks.push_back(std::move(next));
  }
  return pyramid;
}

std::size_t MinMaxPyramid::node_bytes() const {
  std::size_t nodes = 0;
  for (const auto& level : levels) nodes += level.size();
  for (const auto& span : blocks) nodes += span.size();
  return nodes * sizeof(StoredPyramidNode) + records.size() * sizeof(PyramidLeafRecord);
}

PyramidNode pyramid_range_node(const MinMaxPyramid& pyramid, std::span<const double> values,
                               IndexRange range) {
  // Whole leaves strictly inside the range come from the pyramid, the ragged ends are walked.
  const std::size_t first_leaf = (range.begin + kPyramidLeaf - 1) / kPyramidLeaf;
  const std::size_t end_leaf = range.end / kPyramidLeaf;
  if (pyramid.value_count != values.size() || pyramid.records.empty() || first_leaf >= end_leaf) {
    return scan_node(values, range);
  }
  PyramidNode out = scan_node(values, {range.begin, first_leaf * kPyramidLeaf});
  merge_into(out, scan_node(values, {end_leaf * kPyramidLeaf, range.end}));
  visit_leaf_range(
      pyramid, first_leaf, end_leaf, [&](const StoredPyramidNode* node) { merge_into(out, *node); },
      [&](std::size_t x) {
        const PyramidLeafRecord& at = record_with_join_to(pyramid, x);
        merge_into(out, join_of(at.before_min, at.before_max, at.before_min_at,
                                at.before_max_at_missing, block_base(x)));
      },
      [&](std::size_t x) {
        const PyramidLeafRecord& at = record_with_join_from(pyramid, x);
        merge_into(out, join_of(at.after_min, at.after_max, at.after_min_at,
                                at.after_max_at_missing, block_base(x)));
      });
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
  if (pyramid.value_count != values.size() || pyramid.records.empty() || first_leaf >= end_leaf) {
    prefetch_values(v + range.begin, v + range.end);
    return;
  }
  prefetch_values(v + range.begin, v + first_leaf * kPyramidLeaf);
  prefetch_values(v + end_leaf * kPyramidLeaf, v + range.end);
  visit_leaf_range(
      pyramid, first_leaf, end_leaf, prefetch_node,
      [&](std::size_t x) { __builtin_prefetch(&record_with_join_to(pyramid, x)); },
      [&](std::size_t x) { __builtin_prefetch(&record_with_join_from(pyramid, x)); });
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
