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
// largest value's index. With the leaves' records of 64 bytes, under 3 bytes per sample in
// all, well under half the 8 of the sample itself. Leaves this short keep the raw values a
// query reads at each end (on a long recording, most of its cache misses) to a few cache
// lines.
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

// What the queries need about one leaf, in one cache line: the leaf's own node, for ranges
// inside a block, and the running joins on either side of it, for ranges across blocks, one
// of which ends in the leaf where the next one starts: the join from the start of its
// neighbour's block up to the leaf before it, and from the leaf after it to the end of that
// leaf's block. Drawing a long view then reads, at each column boundary, the samples of one
// leaf and one line beside them, on two pages; with the joins in arrays of their own it read
// three lines on three pages, and every page a redraw touches may cost a walk of the page
// tables. The joins' indices are offsets from the first sample of their block, with the
// missing flag in the top bit of the largest value's.
struct alignas(64) PyramidLeafRecord {
  StoredPyramidNode leaf;
  double before_min = std::numeric_limits<double>::infinity();
  double before_max = -std::numeric_limits<double>::infinity();
  double after_min = std::numeric_limits<double>::infinity();
  double after_max = -std::numeric_limits<double>::infinity();
  std::uint16_t before_min_at = kNoOffset;
  std::uint16_t before_max_at_missing = kNoOffset;  // top bit: a value is not finite
  std::uint16_t after_min_at = kNoOffset;
  std::uint16_t after_max_at_missing = kNoOffset;
  static constexpr std::uint16_t kNoOffset = 0x7fff;
};
static_assert(sizeof(PyramidLeafRecord) == 64);
static_assert(kPyramidLeaf * kPyramidBlockLeaves < PyramidLeafRecord::kNoOffset);

struct MinMaxPyramid {
  std::size_t value_count = 0;  // length of the series it was built from
  // records[k + 1] is leaf k's, for the leaves of kPyramidLeaf samples (the last may be
  // shorter); records[0] holds only the join after it (from leaf 0 to its block's end), the
  // last record only the join before it (up to the last leaf). Empty for a series longer
  // than kMaxPyramidSamples.
  std::vector<PyramidLeafRecord> records;
  // The levels above the leaves: node j of levels[0] joins leaves 2j and 2j + 1, node j of
  // levels[k + 1] nodes 2j and 2j + 1 of levels[k]. Only the levels whose nodes fit in a
  // block are kept.
  std::vector<std::vector<StoredPyramidNode>> levels;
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
