#include "data/compression.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vexo {
namespace {

TEST(Compression, RoundTripAndExactDeclaredLength) {
  std::vector<std::uint8_t> data(100000);
  std::iota(data.begin(), data.end(), 0);
  const auto z = deflate_zlib(data);
  auto back = inflate_zlib(z, data.size());
  ASSERT_FALSE(back.error);
  EXPECT_EQ(back.bytes, data);
  // A declared length shorter or longer than the stream is an error, never a silent cut.
  EXPECT_EQ(inflate_zlib(z, data.size() - 1).error, InflateError::SizeMismatch);
  EXPECT_EQ(inflate_zlib(z, data.size() + 1).error, InflateError::SizeMismatch);
}

TEST(Compression, BombAndGarbageFailCleanly) {
  const std::vector<std::uint8_t> zeros(10 << 20);
  const auto z = deflate_zlib(zeros, 12);
  // A declared size beyond what the stream can expand to is refused before allocating.
  EXPECT_EQ(inflate_zlib(z, std::size_t(1) << 40).error, InflateError::SizeMismatch);
  const std::vector<std::uint8_t> junk = {0x78, 0x9c, 0xff, 0xff, 0x00, 0x01};
  EXPECT_TRUE(inflate_zlib(junk, 10).error.has_value());
  EXPECT_TRUE(inflate_raw({}, 1).error.has_value());
  auto empty = inflate_zlib(deflate_zlib({}), 0);
  EXPECT_FALSE(empty.error);
}

}  // namespace
}  // namespace vexo
