#include "data/compression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <span>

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

// Keeping only the first bytes of a stream, split over several buffers, while the rest is
// still checked: the length and the checksum of the whole stream decide.
TEST(Compression, PartsKeepTheHeadAndCheckTheWholeStream) {
  std::vector<std::uint8_t> data(300000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i * 7 + i / 1000);
  const auto z = deflate_zlib(data);
  std::vector<std::uint8_t> cut = z;
  cut.resize(z.size() - 10);
  std::vector<std::uint8_t> flipped = z;
  flipped[z.size() - 2] ^= 0x55;  // in the checksum
  std::vector<std::uint8_t> trailing = z;
  trailing.insert(trailing.end(), {1, 2, 3});
  struct Case {
    const char* what;
    const std::vector<std::uint8_t>* stream;
    std::vector<std::size_t> parts;
    std::size_t declared;
    std::optional<InflateError> expected;
  };
  const std::size_t n = data.size();
  const Case cases[] = {
      {"whole", &z, {n}, n, std::nullopt},
      {"two parts and a tail", &z, {10, 200000}, n, std::nullopt},
      {"nothing kept", &z, {}, n, std::nullopt},
      {"empty parts", &z, {0, 5, 0}, n, std::nullopt},
      {"declared one short", &z, {10}, n - 1, InflateError::SizeMismatch},
      {"declared one long", &z, {10}, n + 1, InflateError::SizeMismatch},
      {"whole but declared long", &z, {n}, n + 1, InflateError::SizeMismatch},
      {"parts beyond the declared", &z, {n, 1}, n, InflateError::SizeMismatch},
      {"stream cut", &cut, {10}, n, InflateError::BadData},
      {"checksum wrong", &flipped, {10}, n, InflateError::BadData},
      {"bytes after the stream", &trailing, {10}, n, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::uint8_t>> buffers;
    for (const std::size_t size : c.parts) buffers.emplace_back(size, 0xaa);
    std::vector<std::span<std::uint8_t>> parts(buffers.begin(), buffers.end());
    const auto e = inflate_zlib_parts(*c.stream, parts, c.declared);
    EXPECT_EQ(e, c.expected) << c.what;
    if (c.expected) continue;
    std::size_t at = 0;
    for (const auto& b : buffers) {
      EXPECT_TRUE(std::equal(b.begin(), b.end(), data.begin() + at)) << c.what;
      at += b.size();
    }
  }
  // A declared length no stream of this size can reach is refused before inflating.
  EXPECT_EQ(inflate_zlib_parts(z, {}, std::uint64_t{1} << 40), InflateError::SizeMismatch);
}

}  // namespace
}  // namespace vexo
