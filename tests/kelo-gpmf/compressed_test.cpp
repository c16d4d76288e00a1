// Compressed GPMF payloads: the code table built from its rule and the decoder, on payloads
// assembled bit by bit.

#include "kelo-gpmf/compressed.h"

#include <gtest/gtest.h>

#include <string>

#include "klv_builder.h"

namespace kelo::gpmf {
namespace {

using test::Buf;

constexpr const char* kEnd = "1110001111000101";

// Bits ("0"/"1", other characters ignored) packed MSB first, padded to whole 16-bit words.
Buf bits(const std::string& s) {
  Buf out;
  int n = 0;
  std::uint8_t cur = 0;
  for (char c : s) {
    if (c != '0' && c != '1') continue;
    cur = static_cast<std::uint8_t>((cur << 1) | (c == '1'));
    if (++n % 8 == 0) out.push_back(cur), cur = 0;
  }
  if (n % 8 != 0) out.push_back(static_cast<std::uint8_t>(cur << (8 - n % 8)));
  if (out.size() % 2 != 0) out.push_back(0);
  return out;
}

std::vector<int> u16s(const DecompressedPayload& p) {
  std::vector<int> v;
  for (std::size_t i = 0; i + 1 < p.bytes.size(); i += 2)
    v.push_back((p.bytes[i] << 8) | p.bytes[i + 1]);
  return v;
}

TEST(CodeTable, EntriesFollowTheRule) {
  const CodeTable& t = build_gpmf_code_table();
  EXPECT_EQ(&t, &build_gpmf_code_table());  // built once
  EXPECT_EQ(t[0xFFFF],
            (CodeEntry{0, CodeKind::Difference, 9, 0, 64}));  // run of 64, 7 bits left over
  EXPECT_EQ(t[0xFC00], (CodeEntry{0, CodeKind::Difference, 16, 0, 25}));  // 1111110 and nine zeros
  EXPECT_EQ(t[0xE3C4].kind, CodeKind::Escape);
  EXPECT_EQ(t[0xE3C5].kind, CodeKind::End);
  EXPECT_EQ(t[0x8000], (CodeEntry{1, CodeKind::Difference, 3, 1, 0}));   // 10 0
  EXPECT_EQ(t[0xA000], (CodeEntry{-1, CodeKind::Difference, 3, 1, 0}));  // 10 1
  EXPECT_EQ(t[0x2000], (CodeEntry{1, CodeKind::Difference, 5, 1, 2}));   // 0 0 10 0
  for (std::uint32_t w = 0; w < 65536; ++w) ASSERT_NE(t[w].kind, CodeKind::Invalid) << w;
}

TEST(Decompress, SixteenBitDifferencesAndEnd) {
  const Buf payload = test::cat(
      {Buf{'S', 2, 0, 4, 0x00, 0x10, 0x00, 0x01}, bits(std::string("100 0 11001") + kEnd)});
  auto r = decompress_gpmf_payload(payload);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->type_char, 'S');
  EXPECT_EQ(r->repeat, 4);
  EXPECT_EQ(u16s(*r), (std::vector<int>{16, 17, 17, 15}));
}

TEST(Decompress, EightBitQuantisedRunsAndEscape) {
  // q = 2 on a byte channel padded to an even offset; the end mark fills all five samples.
  auto flat = decompress_gpmf_payload(test::cat({Buf{'B', 1, 0, 5, 7, 2}, bits(kEnd)}));
  ASSERT_TRUE(flat.has_value());
  EXPECT_EQ(flat->bytes, (Buf{7, 7, 7, 7, 7}));
  // Escape of −3 (q 2 → −6) wraps below zero, then +q.
  auto esc = decompress_gpmf_payload(test::cat(
      {Buf{'b', 1, 0, 3, 4, 2}, bits(std::string("1110001111000100 11111101 100") + kEnd)}));
  ASSERT_TRUE(esc.has_value());
  EXPECT_EQ(esc->bytes, (Buf{4, 0xFE, 0}));
}

TEST(Decompress, ThirtyTwoBitValuesAreTwoChannels) {
  // High halves stay 1, low halves step +1 each sample.
  const Buf payload = test::cat({Buf{'L', 4, 0, 2, 0, 1, 0, 5}, Buf{0, 1}, bits(kEnd), Buf{0, 1},
                                 bits(std::string("100") + kEnd)});
  auto r = decompress_gpmf_payload(payload);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(u16s(*r), (std::vector<int>{1, 5, 1, 6}));
}

TEST(Decompress, SameCodesWhereverWindowsFall) {
  const std::string codes = std::string("0 0 100") + kEnd;
  auto a = decompress_gpmf_payload(test::cat({Buf{'S', 2, 0, 4, 0, 9, 0, 3}, bits(codes)}));
  // Same codes after a 64-value run that shifts every later window by 9 bits... within a
  // longer channel, the last four samples read the same.
  auto b = decompress_gpmf_payload(
      test::cat({Buf{'S', 2, 0, 68, 0, 9, 0, 3}, bits("111111111" + codes)}));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(u16s(*a), (std::vector<int>{9, 9, 9, 12}));
  const auto vb = u16s(*b);
  EXPECT_EQ(std::vector<int>(vb.end() - 4, vb.end()), (std::vector<int>{9, 9, 9, 12}));
}

TEST(Decompress, MalformedInputGivesNothing) {
  const Buf cases[] = {
      Buf{'S', 2, 0, 4, 0, 1, 0},                              // 7 bytes
      test::cat({Buf{'f', 4, 0, 1, 0, 0, 0, 0}, bits(kEnd)}),  // float
      test::cat({Buf{'S', 0, 0, 1, 0, 0, 0, 0}, bits(kEnd)}),  // struct size 0
      test::cat({Buf{'S', 2, 0, 0, 0, 0, 0, 0}, bits(kEnd)}),  // repeat 0
      test::cat({Buf{'S', 2, 0, 2, 0, 0, 0, 1},
                 bits("100 100 100 100")}),  // more differences than samples
      Buf{'S', 2, 0, 2, 0, 0, 0, 0},         // the bits run out into zeros: runs overflow
      Buf{'S', 4, 0, 2, 0, 0, 0, 0},         // quantisation of the second channel missing
  };
  for (const Buf& c : cases) EXPECT_FALSE(decompress_gpmf_payload(c).has_value());
}

}  // namespace
}  // namespace kelo::gpmf
