#pragma once
// A min/max pyramid over a value series, built once per series, so that the extremes of any
// index range are found in O(block + log n) instead of a walk over the range: what keeps the
// cost of drawing a long recording tied to the pixels rather than to the samples.
//
// Extremes are indices, and ties go to the earlier index, so that a range query gives exactly
// the sample a walk from left to right would have kept.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "analysis/series_range.h"

namespace vexo {

inline constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();

// The extremes of an index range: the earliest index of the smallest and of the largest
// finite value (`kNoIndex` when the range holds no finite value), and whether any value of
// the range is not finite.
struct RangeExtremes {
  std::size_t min_index = kNoIndex;
  std::size_t max_index = kNoIndex;
  bool has_missing = false;
  bool operator==(const RangeExtremes&) const = default;
};

// Samples per leaf of the pyramid. A query walks at most two partial leaves directly.
inline constexpr std::size_t kPyramidLeaf = 32;

// The extremes of a range with their values, as a query gives them: joining nodes never
// reads the series (a query stays in the pyramid's few cache lines).
struct PyramidNode {
  double min_value = std::numeric_limits<double>::infinity();
  double max_value = -std::numeric_limits<double>::infinity();
  std::size_t min_index = kNoIndex;
  std::size_t max_index = kNoIndex;
  bool has_missing = false;
};

// A node as the pyramid keeps it: 32-bit indices, the missing flag in the top bit of the
// largest value's index. 24 bytes per leaf on each of about four levels' worth of nodes:
// 3 bytes per sample, under half the 8 of the sample itself. Leaves this short keep the raw
// values a query reads at each end (on a long recording, most of its cache misses) to a few
// cache lines.
struct StoredPyramidNode {
  double min_value = std::numeric_limits<double>::infinity();
  double max_value = -std::numeric_limits<double>::infinity();
  std::uint32_t min_index = kNoStoredIndex;
  std::uint32_t max_index_missing = kNoStoredIndex;  // top bit: a value is not finite
  static constexpr std::uint32_t kNoStoredIndex = 0x7fff'ffff;
};
static_assert(sizeof(StoredPyramidNode) == 24);

// Longer series are not given a pyramid (their indices do not fit a stored node): the queries
// walk them.
inline constexpr std::size_t kMaxPyramidSamples = StoredPyramidNode::kNoStoredIndex;

// Leaves are grouped in blocks of kPyramidBlockLeaves. A range inside one block is joined
// from the levels below it; a longer one from two running joins (the leaves before it ends
// in its last block, after it starts in its first) and at most two spans of whole blocks in
// between. So a query reads about four nodes whatever its length, instead of two per level:
// on a long recording those reads are what a redraw waits for.
inline constexpr std::size_t kPyramidBlockLeaves = 64;

struct MinMaxPyramid {
  std::size_t value_count = 0;  // length of the series it was built from
  // levels[0] holds one node per leaf of kPyramidLeaf samples (the last may be shorter);
  // node j of level k + 1 joins nodes 2j and 2j + 1 of level k. Only the levels whose nodes
  // fit in a block are kept. Empty for a series longer than kMaxPyramidSamples.
  std::vector<std::vector<StoredPyramidNode>> levels;
  // Per leaf: the join from its block's first leaf to it, and from it to its block's last.
  std::vector<StoredPyramidNode> from_block_start;
  std::vector<StoredPyramidNode> to_block_end;
  // blocks[k][m] joins the 2^k blocks from block m (as far as there are blocks).
  std::vector<std::vector<StoredPyramidNode>> blocks;

  // Bytes held by the nodes.
  std::size_t node_bytes() const;
};

MinMaxPyramid build_min_max_pyramid(std::span<const double> values);

// The extremes of [range.begin, range.end) by walking every sample: the reference.
RangeExtremes scan_extremes(std::span<const double> values, IndexRange range);

// The same answer from the pyramid, which must have been built from these values.
RangeExtremes pyramid_extremes(const MinMaxPyramid& pyramid, std::span<const double> values,
                               IndexRange range);

// The same query with the extreme values alongside their indices (each value is the sample's
// own, bit for bit), so that a caller drawing them need not read the series there again.
PyramidNode pyramid_range_node(const MinMaxPyramid& pyramid, std::span<const double> values,
                               IndexRange range);

// Asks the memory system for what `pyramid_range_node` will read for this range (its ragged
// ends and the pyramid nodes), without waiting: issued a few ranges ahead of the queries, the
// misses of many ranges overlap instead of being paid one after another.
void prefetch_pyramid_range(const MinMaxPyramid& pyramid, std::span<const double> values,
                            IndexRange range);

// Joins the extremes of another range into `acc` (ties keep the earlier index).
void merge_pyramid_nodes(PyramidNode& acc, const PyramidNode& other);

// Finite (+∞, −∞ when none) value range of the extremes.
ValueRange extreme_values(std::span<const double> values, const RangeExtremes& extremes);

}  // namespace vexo
