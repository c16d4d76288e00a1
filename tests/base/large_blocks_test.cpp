// Blocks of megabytes start on a large-page boundary whatever their size, and every byte
// asked for is there to be written and read back, at each side of the size thresholds.

#include "base/large_blocks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/samples.h"

namespace vexo {
namespace {

bool on_large_page(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p) % kLargePageBytes == 0;
}

TEST(LargeBlocks, BlocksOfALargePageOrMoreStartOnOneAndHoldEveryByte) {
  const struct {
    std::size_t bytes;
    bool aligned;
  } cases[] = {
      {1, false},
      {kLargePageBytes - 1, false},
      {kLargePageBytes, true},
      {kLargePageBytes + 1, true},  // rounding would double it: the tail stays small
      {8'000'000, true},            // rounded up to four large pages
      {(17 * kLargePageBytes) + 3, true},
  };
  for (const auto& c : cases) {
    Block block = make_block(c.bytes);
    ASSERT_NE(block.get(), nullptr) << c.bytes;
    if (c.aligned) EXPECT_TRUE(on_large_page(block.get())) << c.bytes;
    std::memset(block.get(), 0xA5, c.bytes);
    EXPECT_EQ(block[0], 0xA5) << c.bytes;
    EXPECT_EQ(block[c.bytes - 1], 0xA5) << c.bytes;
  }
}

TEST(LargeBlocks, SampleArraysOfMegabytesStartOnALargePageThroughGrowthAndCopies) {
  Samples grown;
  for (std::size_t i = 0; i < 3'000'000; ++i) grown.push_back(static_cast<double>(i));
  EXPECT_TRUE(on_large_page(grown.data()));
  Samples copy = grown;
  EXPECT_TRUE(on_large_page(copy.data()));
  EXPECT_EQ(copy, grown);
  copy.resize(10);
  copy.shrink_to_fit();
  EXPECT_EQ(copy.back(), 9.0);
}

}  // namespace
}  // namespace vexo
