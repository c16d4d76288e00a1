// The block that a long track's arrays share: what it hands out, and the arrays that live in
// it (their copies, their growth past its room, their moves).

#include "kelo-gpmf/page_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "kelo-gpmf/fresh_pages.h"

namespace kelo::gpmf {
namespace {

TEST(PageBlock, HandsOutAlignedDisjointPiecesUntilFull) {
  PageBlock block(kLargePageBytes + 1);
  ASSERT_EQ(block.size(), 2 * kLargePageBytes);  // whole large pages
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % kLargePageBytes, 0u);
  std::vector<std::pair<std::uintptr_t, std::size_t>> pieces;
  const std::size_t sizes[] = {1, 24, 8, 4096, 100000, 3, 7 * 64};
  for (std::size_t k = 0; k < 64; ++k) {
    const std::size_t bytes = sizes[k % std::size(sizes)];
    const std::size_t align = std::size_t{1} << (k % 7);  // 1 to 64
    void* p = block.take(bytes, align);
    if (p == nullptr) break;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    EXPECT_EQ(at % align, 0u) << k;
    EXPECT_TRUE(block.holds(p) && block.holds(static_cast<std::uint8_t*>(p) + bytes - 1)) << k;
    pieces.emplace_back(at, bytes);
  }
  std::sort(pieces.begin(), pieces.end());
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    EXPECT_LE(pieces[k - 1].first + pieces[k - 1].second, pieces[k].first) << k;
  }
  // What is left, taken whole, then nothing more.
  const std::size_t used =
      pieces.back().first + pieces.back().second - reinterpret_cast<std::uintptr_t>(block.data());
  EXPECT_NE(block.take(block.size() - used, 1), nullptr);
  EXPECT_EQ(block.take(1, 1), nullptr);
  EXPECT_EQ(block.take(block.size() + 1, 1), nullptr);
  const std::uint8_t outside = 0;
  EXPECT_FALSE(block.holds(&outside));
  EXPECT_FALSE(block.holds(block.data() + block.size()));
}

TEST(PageBlock, ArraysInABlockCopyOutGrowOutAndMoveWithIt) {
  auto block = std::make_shared<PageBlock>(kLargePageBytes);
  UnwrittenArray<double> a = array_in<double>(block);
  a.resize(1000);
  std::iota(a.begin(), a.end(), 0.0);
  ASSERT_TRUE(block->holds(a.data()));

  // A copy lives elsewhere and keeps no hold on the block.
  const UnwrittenArray<double> copy = a;
  EXPECT_FALSE(block->holds(copy.data()));
  EXPECT_EQ(copy.get_allocator().block(), nullptr);
  EXPECT_EQ(copy, a);

  // A move keeps the block and the values where they are.
  const double* at = a.data();
  UnwrittenArray<double> moved;
  moved = std::move(a);
  EXPECT_EQ(moved.data(), at);
  EXPECT_EQ(moved.get_allocator().block(), block);

  // Growth past the block's room goes to the general allocator with every value.
  moved.resize(kLargePageBytes / sizeof(double) + 1, -1.0);
  EXPECT_FALSE(block->holds(moved.data()));
  for (std::size_t i = 0; i < 1000; ++i) ASSERT_EQ(moved[i], static_cast<double>(i));
  EXPECT_EQ(moved.back(), -1.0);

  // The block outlives the holder that made it, while an array still holds it.
  UnwrittenArray<double> last = array_in<double>(block);
  last.assign(10, 2.5);
  const std::weak_ptr<PageBlock> seen = block;
  block.reset();
  EXPECT_FALSE(seen.expired());
  EXPECT_EQ(last[9], 2.5);
  last = UnwrittenArray<double>();
  a = UnwrittenArray<double>();
  moved = UnwrittenArray<double>();
  EXPECT_TRUE(seen.expired());
}

TEST(PageBlock, SmallRoomGetsNoBlock) {
  EXPECT_EQ(prepared_block(kLargePageBytes / 4 - 1), nullptr);
  const auto block = prepared_block(kLargePageBytes / 4);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->size(), kLargePageBytes);
  UnwrittenArray<std::uint8_t> small;
  reserve_unwritten(small, 1000);
  EXPECT_EQ(small.get_allocator().block(), nullptr);
  UnwrittenArray<std::uint8_t> large;
  reserve_unwritten(large, kLargePageBytes);
  ASSERT_NE(large.get_allocator().block(), nullptr);
  EXPECT_TRUE(large.get_allocator().block()->holds(large.data()));
  EXPECT_GE(large.capacity(), kLargePageBytes);
}

}  // namespace
}  // namespace kelo::gpmf
