/*
 * Checks both steps from an H.264 byte stream to an MP4 sample: cutting the stream at its start
 * codes, then packing the units with a length before each. The splitting cases compare whole lists
 * of units, while the packing tests check the output bytes and the flags returned with them.
 */
#include "recorder/nal_units.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies each unit into its own vector, so that EXPECT_EQ can compare and print them.
std::vector<Bytes> split(const Bytes& stream) {
  std::vector<Bytes> out;
  for (const auto unit : split_nal_units(stream)) out.emplace_back(unit.begin(), unit.end());
  return out;
}

TEST(NalUnits, SplitsAtThreeAndFourByteStartCodes) {
  struct Case {
    const char* what;
    Bytes stream;
    std::vector<Bytes> units;
  };
  // A code takes at most three zeros: of the four in 9A 00 00 00 00 01, the first stays in the
  // unit.
  const Case cases[] = {
      {"SPS, PPS and IDR behind 4-, 4- and 3-byte codes",
       {0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCE, 0, 0, 1, 0x65, 0x88, 0x84},
       {{0x67, 0x42}, {0x68, 0xCE}, {0x65, 0x88, 0x84}}},
      {"an extra zero before a code stays with the unit before",
       {0, 0, 1, 0x41, 0x9A, 0, 0, 0, 0, 1, 0x41, 0x9B},
       {{0x41, 0x9A, 0}, {0x41, 0x9B}}},
      {"bytes before the first code are no unit", {0x12, 0x34, 0, 0, 1, 0x65}, {{0x65}}},
      {"no start code gives no unit", {0x65, 0x88, 0, 0, 2, 0x01}, {}},
      {"a stream ending at a start code has no empty last unit",
       {0, 0, 1, 0x65, 0, 0, 1},
       {{0x65}}},
      {"two codes in a row give an empty unit between them",
       {0, 0, 1, 0, 0, 1, 0x65},
       {{}, {0x65}}},
      {"too short for a code", {0, 0}, {}},
      {"00 00 00 at the end is no code", {0, 0, 1, 0x65, 0, 0, 0}, {{0x65, 0, 0, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.stream), c.units) << c.what;
}

TEST(NalUnits, ASampleHoldsTheSlicesBehindTheirLengthsAndNotTheParameterSets) {
  const Bytes stream{0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCE, 0, 0, 1, 0x65, 0x88, 0x84};
  const auto units = split_nal_units(stream);
  Bytes sample{0xFF};  // left from an earlier frame: must go
  const PackedSample packed = pack_sample(units, sample);
  EXPECT_TRUE(packed.sync);
  EXPECT_FALSE(packed.empty);
  // The low five bits give the type: 0x67 is 7 and 0x68 is 8, both left out; 0x65 is 5, an IDR
  // slice.
  EXPECT_EQ(sample, (Bytes{0, 0, 0, 3, 0x65, 0x88, 0x84}));

  // A P slice is not a sync sample; a unit of 300 bytes needs the length's second byte.
  Bytes p(300, 0x11);
  p[0] = 0x41;
  const std::vector<std::span<const std::uint8_t>> p_units{p};
  const PackedSample later = pack_sample(p_units, sample);
  EXPECT_FALSE(later.sync);
  // 4 length bytes plus 300; stops here on a mismatch, as the next line reads five bytes. 300 is
  // 0x012C, high byte first.
  ASSERT_EQ(sample.size(), 304u);
  EXPECT_EQ((Bytes{sample.begin(), sample.begin() + 5}), (Bytes{0, 0, 1, 0x2C, 0x41}));
}

TEST(NalUnits, ParameterSetsAloneMakeNoSample) {
  const Bytes stream{0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCE};
  Bytes sample;
  const PackedSample packed = pack_sample(split_nal_units(stream), sample);
  EXPECT_TRUE(packed.empty);
  EXPECT_TRUE(sample.empty());
}

}  // namespace
}  // namespace vexo
