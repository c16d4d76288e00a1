// Compact RINEX expansion: the real archives' files against the bytes the reference
// decompressor gives, and the decoding rules on small texts where a fault shows plainly.

#include "rinex/compact_rinex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/i18n.h"
#include "rinex/rinex_observations.h"

namespace vexo::rinex {
namespace {

namespace fs = std::filesystem;

// Checks the expansion at several levels: whole archive files against reference output or epoch
// counts, single fields and epoch-line differences against worked values, and small complete texts
// whose exact output or error is spelled out. Small helpers pad value columns and derive the
// expected header from the compact one, so both sides of a comparison share one source. The last
// two tests push the output size and the number of satellites past their caps. The fixture selects
// English for error texts and restores French afterwards.
const fs::path kCrxRinexDir = fs::path(VEXO_REALDATA_DIR) / "rinex";

// Binary mode keeps line endings as stored, which a byte comparison needs. A file that cannot be
// opened gives an empty string, not an error.
std::string crx_read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The views point into the caller's text, which must outlive them. A final line feed adds no empty
// last line, while blank lines inside the text are kept: "a\n\n" gives "a" and "".
std::vector<std::string_view> crx_test_lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto lf = text.find('\n');
    out.push_back(text.substr(0, lf));
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return out;
}

// A value as the reference decompressor writes it, before its two flag bytes: right-aligned
// in 14, no zero before the point.
std::string crx_value(std::string_view shown) {
  // The text may hold at most 14 characters, since the subtraction is unsigned and would wrap.
  // "1.000" gets nine blanks in front.
  return std::string(14 - shown.size(), ' ') + std::string(shown);
}
// An absent value that is followed by a present one: 14 blanks for the number and two for its
// flags.
const std::string kCrxBlank(16, ' ');

// Three types, so each satellite line in the version 1 texts carries up to three values, then the
// flags.
const char* const kCrxV1Head =
    "1.0                 COMPACT RINEX FORMAT                    CRINEX VERS   / TYPE\n"
    "RNX2CRX ver.4.0.7                       28-Dec-21 00:17     CRINEX PROG / DATE\n"
    "     3    C1    L1    S1                                    # / TYPES OF OBSERV\n"
    "                                                            END OF HEADER\n";
// Only system G has types here; the case with satellite R05 relies on that.
const char* const kCrxV3Head =
    "3.0                 COMPACT RINEX FORMAT                    CRINEX VERS   / TYPE\n"
    "RNX2CRX ver.4.0.7                       28-Dec-21 00:17     CRINEX PROG / DATE\n"
    "G    2 C1C L1C                                              SYS / # / OBS TYPES\n"
    "                                                            END OF HEADER\n";
// The expansion drops the first two lines and copies the rest of the header.
std::string crx_header_out(std::string_view head) {
  // The inner find stops at the first line feed and the outer one at the second, so the copy
  // starts at the third line.
  return std::string(head.substr(head.find('\n', head.find('\n') + 1) + 1));
}
std::string crx_v1_header_out() {
  return crx_header_out(kCrxV1Head);
}
std::string crx_v3_header_out() {
  return crx_header_out(kCrxV3Head);
}

class CompactRinexTest : public ::testing::Test {
 protected:
  void SetUp() override { set_language(Lang::En); }
  void TearDown() override { set_language(Lang::Fr); }
};

// In " 21 12 21  0  0 30.0000000  0  2G07" the point of the seconds is byte 18 and the flag is
// byte 28, after two blanks. A line of 16-byte value columns has its points at bytes 10 and 26
// instead.
bool crx_is_v2_epoch(std::string_view line) {
  return line.size() >= 29 && line[18] == '.' && line[26] == ' ' && line[27] == ' ';
}

// 1-based number of the first line where the texts differ.
std::size_t crx_first_difference(std::string_view got, std::string_view want) {
  const auto a = crx_test_lines(got), b = crx_test_lines(want);
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // When one text is the start of the other, this is the line just after the shorter one.
  return i + 1;
}

TEST_F(CompactRinexTest, RealFilesExpandToTheReferenceText) {
  for (const char* name : {"georust_AJAC3550.21D", "georust_KOSG0010.95D", "georust_aopr0010.17d",
                           "georust_delf0010.21d", "georust_wsra0010.21d"}) {
    SCOPED_TRACE(name);
    const fs::path crx_path = kCrxRinexDir / "hatanaka" / name;
    std::string rinex_name = name;
    // The expected file differs only in its last letter, with the case kept: .21D pairs with .21O
    // and .17d with .17o.
    rinex_name.back() = rinex_name.back() == 'D' ? 'O' : 'o';
    const fs::path rinex_path = kCrxRinexDir / "hatanaka" / rinex_name;
    const std::string crx = crx_read_file(crx_path);
    const std::string expected = crx_read_file(rinex_path);
    // Stop here on a missing file, which would otherwise look like a decoding fault.
    ASSERT_FALSE(crx.empty());
    ASSERT_FALSE(expected.empty());
    const auto result = read_compact_rinex(crx);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(*result, expected) << "first difference at line "
                                 << crx_first_difference(*result, expected);
  }
}

// Epoch lines of each version, told apart from value lines by their fixed punctuation.
struct CrxEpochCounts {
  int observations = 0;
  int events = 0;
};

CrxEpochCounts crx_count_epochs(std::string_view text, bool rinex3) {
  CrxEpochCounts counts;
  for (const auto line : crx_test_lines(text)) {
    // Stays zero on a line that is not an epoch, so that line enters neither count.
    char flag = 0;
    // The version 3 epoch line starts with '>' and has a four-digit year, which puts the flag at
    // byte 31; the size test makes that index valid.
    if (rinex3 && line.size() >= 32 && line[0] == '>') flag = line[31];
    if (!rinex3 && crx_is_v2_epoch(line)) flag = line[28];
    if (flag == '0' || flag == '1') ++counts.observations;
    if (flag >= '2' && flag <= '6') ++counts.events;
  }
  return counts;
}

TEST_F(CompactRinexTest, ArchiveDailyFilesExpandWithEveryEpoch) {
  const auto york = read_compact_rinex(crx_read_file(kCrxRinexDir / "georinex_york0440.15d"));
  ASSERT_TRUE(york.ok()) << york.error();
  const auto york_counts = crx_count_epochs(*york, false);
  // 2880 epochs are one day at 30 s steps: 86400 / 30.
  EXPECT_EQ(york_counts.observations, 2880);
  EXPECT_EQ(york_counts.events, 23);

  const auto p433 = read_compact_rinex3(
      crx_read_file(kCrxRinexDir / "georinex_P43300USA_R_20190012056_17M_15S_MO.crx"));
  ASSERT_TRUE(p433.ok()) << p433.error();
  EXPECT_EQ(crx_count_epochs(*p433, true).observations, 70);

  // The expansions read as observation files whose two codes of a satellite agree: a value
  // carried to the wrong satellite or type would put them kilometres apart.
  constexpr double kAll = std::numeric_limits<double>::infinity();
  for (const std::string* text : {&*york, &*p433}) {
    const auto obs = read_rinex_observations(*text, -kAll, kAll);
    ASSERT_TRUE(obs.ok()) << obs.error();
    // The addresses tell which expansion is being read. York's 23 event records must not add
    // epochs, so 2880 is expected again.
    EXPECT_EQ(obs->epochs.size(), text == &*york ? 2880u : 70u);
    std::size_t pairs = 0;
    for (const ObsEpoch& epoch : obs->epochs) {
      for (const SatObs& sat : epoch.sats) {
        if (!sat.p2) continue;
        ++pairs;
        ASSERT_LT(std::abs(sat.c1 - *sat.p2), 100.0) << "G" << int(sat.prn) << " " << epoch.time;
      }
    }
    // Satellites without a second code are skipped above, so the comparison could pass with
    // nothing compared; this rules that out.
    EXPECT_GT(pairs, 50u);
  }
}

TEST_F(CompactRinexTest, FieldDecodingRules) {
  struct Case {
    const char* name;
    std::vector<const char*> fields;
    std::vector<std::optional<std::int64_t>> values;
    // The arc's order after the last field, not after the first.
    unsigned order;
  };
  // In "second order", 100 starts the arc and 10 gives 110; the next 1 raises the step to 11,
  // giving 121, and the last 1 raises it to 12, giving 133. In "start without value keeps the
  // arc", "5&" yields no value and does not touch the arc, so the following 10 still counts from
  // 100 and the order stays 2. The last case adds 1 to the largest 64-bit value and must land on
  // the smallest.
  const std::vector<Case> cases = {
      {"order 3 then a difference", {"3&251", "125"}, {251, 376}, 3},
      {"no order means 3", {"&500"}, {500}, 3},
      {"order above 9 is 9", {"12&500"}, {500}, 9},
      {"order 0 is 1", {"0&500"}, {500}, 1},
      {"unreadable order means 3", {"x&500"}, {500}, 3},
      {"difference before any start", {"17"}, {std::nullopt}, 1},
      {"start without value keeps the arc", {"2&100", "5&", "10"}, {100, std::nullopt, 110}, 2},
      {"unreadable value keeps the arc", {"2&100", "5&x", "10"}, {100, std::nullopt, 110}, 2},
      {"second order", {"2&100", "10", "1", "1"}, {100, 110, 121, 133}, 2},
      {"blank field keeps the arc", {"1&7", "  ", "3"}, {7, std::nullopt, 10}, 1},
      {"unreadable difference", {"1&7", "1x"}, {7, std::nullopt}, 1},
      {"sums wrap in 64 bits",
       {"1&9223372036854775807", "1"},
       {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One arc per case: each field builds on what the earlier ones left in it.
    ArcState arc;
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
      const auto v = decode_hatanaka_field(arc, c.fields[i]);
      EXPECT_EQ(v.present, c.values[i].has_value()) << c.fields[i];
      // A mismatch in presence is already reported above; the guard avoids reading an empty
      // optional.
      if (v.present && c.values[i]) {
        EXPECT_EQ(v.value, *c.values[i]) << c.fields[i];
      }
    }
    EXPECT_EQ(arc.order, c.order);
  }
}

TEST_F(CompactRinexTest, EpochTextDifferences) {
  const std::string prev = " 21 12 21  0  0 30.0000000  0  2G07G10";
  struct Case {
    const char* name;
    std::string diff;
    std::string expected;
  };
  // A blank in the difference keeps the old byte and another character replaces it: 17 blanks and
  // a 1 change byte 17, so 30 s becomes 31 s. In "longer line" the two bytes between the old end
  // and G1 come out as blanks, and the blanks after G1 do not appear.
  const std::vector<Case> cases = {
      {"one byte", std::string(17, ' ') + "1", " 21 12 21  0  0 31.0000000  0  2G07G10"},
      {"longer line", std::string(prev.size() + 2, ' ') + "G1  ", prev + "  G1"},
      {"empty", "", prev},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line = prev;
    apply_text_diff(line, c.diff);
    EXPECT_EQ(line, c.expected);
  }
  std::string v3 = ">2021 12";
  // '&' is how a difference writes a blank, since a blank itself means unchanged.
  apply_text_diff(v3, "&");
  EXPECT_EQ(v3, " 2021 12");
}

TEST_F(CompactRinexTest, SmallTextsExpandAsRinex) {
  const std::string ids14 = "G01G02G03G04G05G06G07G08G09G10G11G12G13G14";
  std::string many_sats =
      std::string(kCrxV1Head) + "&21 12 21  0  0 30.0000000  0 14" + ids14 + "\n\n";
  for (int i = 0; i < 14; ++i) many_sats += "3&1000\n";
  // The first epoch line holds twelve identifiers, 12 × 3 = 36 characters; the other two go on a
  // second line behind 32 blanks, under the first one's column.
  std::string many_out = crx_v1_header_out() + " 21 12 21  0  0 30.0000000  0 14" +
                         ids14.substr(0, 36) + "\n" + std::string(32, ' ') + ids14.substr(36) +
                         "\n";
  for (int i = 0; i < 14; ++i) many_out += crx_value("1.000") + "\n";
  const std::string e30 = " 21 12 21  0  0 30.0000000  0  1G07";
  const std::string e31 = " 21 12 21  0  0 31.0000000  0  1G07";
  // As an epoch difference this touches byte 17 alone, turning e30 into e31 with the same
  // satellites.
  const std::string next_second = std::string(17, ' ') + "1\n";

  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // output, or the error text
    bool v3 = false;
  };
  // After an observation epoch line comes the clock line, blank when there is no clock, then one
  // line per satellite. In the flags case "15 7" gives C1 the flags "15" and L1 " 7". The next
  // line, "1  1 &", adds 1 to C1 and S1, skips L1, and its '&' blanks C1's first flag, leaving "
  // 5"; L1's flag is hidden with its value. G07 is absent from the 32 s epoch, so it returns at 33
  // s without flags. In the capped case, 20 lines of five values hold 100 types.
  const std::vector<Case> cases = {
      {"empty", "", "Empty CRINEX."},
      {"not compact", "     2.11           OBSERVATION DATA\n", "Not a Compact RINEX file."},
      {"v3 to the v1 decoder", "3.0                 COMPACT RINEX FORMAT\n",
       "Compact RINEX v3 unsupported here (v1 expected)."},
      {"v1 to the v3 decoder", "1.0                 COMPACT RINEX FORMAT\n",
       "Compact RINEX v1 unsupported (v3 expected).", true},
      {"no type count",
       "1.0                 COMPACT RINEX FORMAT\nprog\n"
       "                                                            END OF HEADER\n",
       "RINEX v2 header without “# / TYPES OF OBSERV”."},
      {"short data line and leading blanks",
       std::string(kCrxV1Head) + "&21 12 21  0  0 30.0000000  0  2G07G10\n\n3&251 1&7 1&-9\n\n" +
           next_second + "\n  5\n\n",
       crx_v1_header_out() + " 21 12 21  0  0 30.0000000  0  2G07G10\n" + crx_value(".251") + "  " +
           crx_value(".007") + "  " + crx_value("-.009") + "\n\n" +
           " 21 12 21  0  0 31.0000000  0  2G07G10\n" + kCrxBlank + kCrxBlank + crx_value("-.004") +
           "\n\n"},
      {"flags carried, hidden with their value, restarted with the satellite",
       std::string(kCrxV1Head) + "&" + e30.substr(1) + "\n\n1&1000 1&2000 1&3000 15 7\n" +
           next_second + "\n1  1 &\n" + "&21 12 21  0  0 32.0000000  0  1G08\n\n1&9\n" +
           "&21 12 21  0  0 33.0000000  0  1G07\n\n1&5 1&6 1&7\n",
       crx_v1_header_out() + e30 + "\n" + crx_value("1.000") + "15" + crx_value("2.000") + " 7" +
           crx_value("3.000") + "\n" + e31 + "\n" + crx_value("1.001") + " 5" + kCrxBlank +
           crx_value("3.001") + "\n" + " 21 12 21  0  0 32.0000000  0  1G08\n" + crx_value(".009") +
           "\n" + " 21 12 21  0  0 33.0000000  0  1G07\n" + crx_value(".005") + "  " +
           crx_value(".006") + "  " + crx_value(".007") + "\n"},
      {"receiver clock after the twelfth identifier's place",
       std::string(kCrxV1Head) + "&" + e30.substr(1) + "\n3&-123456789\n1&5\n" + next_second +
           "1000\n1\n",
       crx_v1_header_out() + e30 + std::string(68 - e30.size(), ' ') + " -.123456789\n" +
           crx_value(".005") + "\n" + e31 + std::string(68 - e31.size(), ' ') + " -.123455789\n" +
           crx_value(".006") + "\n"},
      {"long differences: wider than the column, or past 64 bits and absent",
       std::string(kCrxV1Head) + "&" + e30.substr(1) + "\n\n1&0 1&0 1&0\n" + next_second +
           "\n12345678901234567 -123456789 99999999999999999999\n",
       crx_v1_header_out() + e30 + "\n" + crx_value(".000") + "  " + crx_value(".000") + "  " +
           crx_value(".000") + "\n" + e31 + "\n12345678901234.567  " + crx_value("-123456.789") +
           "\n"},
      {"epoch without satellites", std::string(kCrxV1Head) + "&21 12 21  0  0 30.0000000  0  0\n\n",
       crx_v1_header_out() + " 21 12 21  0  0 30.0000000  0  0\n"},
      {"fourteen satellites", many_sats, many_out},
      {"missing flag is an event in v1",
       std::string(kCrxV1Head) + "&21 12 21  0  0 30.0000000     1\nCOMMENT LINE\n",
       crx_v1_header_out() + " 21 12 21  0  0 30.0000000     1\nCOMMENT LINE\n"},
      {"event records carry no clock line",
       std::string(kCrxV1Head) + "&21 12 21  0  0 30.0000000  4  1\nCOMMENT LINE\n"
                                 "&21 12 21  0  0 30.0000000  0  1G07\n\n1&5\n",
       crx_v1_header_out() +
           " 21 12 21  0  0 30.0000000  4  1\nCOMMENT LINE\n"
           " 21 12 21  0  0 30.0000000  0  1G07\n" +
           crx_value(".005") + "\n"},
      {"v3 system without types",
       std::string(kCrxV3Head) + "> 2021 12 21 00 00 30.0000000  0  2      R05G07\n\n\n1&5 2&6\n",
       crx_v3_header_out() + "> 2021 12 21 00 00 30.0000000  0  2\nR05\nG07" + crx_value(".005") +
           "  " + crx_value(".006") + "\n",
       true},
      {"blank flag is an ordinary epoch in v3",
       std::string(kCrxV3Head) + "> 2021 12 21 00 00 30.0000000     1      G07\n\n1&5\n",
       crx_v3_header_out() + "> 2021 12 21 00 00 30.0000000     1\nG07" + crx_value(".005") + "\n",
       true},
      {"v3 receiver clock and flags",
       std::string(kCrxV3Head) +
           "> 2021 12 21 00 00 30.0000000  0  1      G07\n3&1500000000000\n1&5 1&6 &4&7\n",
       crx_v3_header_out() + "> 2021 12 21 00 00 30.0000000  0  1       1.500000000000\nG07" +
           crx_value(".005") + " 4" + crx_value(".006") + " 7\n",
       true},
      {"type count capped",
       "1.0                 COMPACT RINEX FORMAT\nprog\n"
       "999999                                                      # / TYPES OF OBSERV\n"
       "                                                            END OF HEADER\n"
       "&21 12 21  0  0 30.0000000  0  1G07\n\n\n",
       "999999                                                      # / TYPES OF OBSERV\n"
       "                                                            END OF HEADER\n"
       " 21 12 21  0  0 30.0000000  0  1G07\n" +
           std::string(20, '\n')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = c.v3 ? read_compact_rinex3(c.text) : read_compact_rinex(c.text);
    // Output and error share one expected string, so an unexpected failure shows its message in
    // the comparison.
    EXPECT_EQ(result.ok() ? *result : result.error(), c.expected);
  }
}

TEST_F(CompactRinexTest, OutputBeyondCapFails) {
  // An event's epoch line of 1 MiB, then 300 blank difference lines: each repeats the whole
  // line, with no record after it.
  std::string text = std::string(kCrxV1Head) + "&21 12 21  0  0 30.0000000  4  0";
  text.append(std::size_t{1} << 20, 'x');
  // The first line feed ends the epoch line, the other 300 are empty differences. Little more than
  // 1 MiB of input thus asks for about 301 MiB of output, past the 256 MiB cap.
  text.append(301, '\n');
  const auto result = read_compact_rinex(text);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Compact RINEX expansion larger than 256 MiB.");
  set_language(Lang::Fr);
  EXPECT_EQ(read_compact_rinex(text).error(), "Expansion Compact RINEX au-delà de 256 Mio.");
}

TEST_F(CompactRinexTest, SatellitesBeyondCapFail) {
  // 1,001 identifiers over two epochs: no real constellation set comes near.
  std::string text = std::string(kCrxV1Head);
  for (int epoch = 0; epoch < 2; ++epoch) {
    // The two epochs fall at 30 s and 31 s. Each starts with '&', so its line replaces the
    // previous one in full, and each declares 999 satellites.
    std::string line = "&21 12 21  0  0 3" + std::to_string(epoch) + ".0000000  0999";
    for (int i = 0; i < 999; ++i) {
      // Numbers run on across the epochs so that no identifier repeats: A00 to J98, then J99 to
      // T97. The first epoch's 999 stay under the cap, and the second identifier of the next epoch
      // is the 1001st.
      const int n = epoch * 999 + i;
      line += static_cast<char>('A' + n / 100);
      // Adding 100 and cutting the first digit keeps two digits: 7 becomes 107, then "07".
      line += std::to_string(100 + n % 100).substr(1);
    }
    // A blank clock line, then a blank line for each satellite: the identifiers alone must trigger
    // the error, without a single value.
    text += line + "\n\n" + std::string(999, '\n');
  }
  const auto result = read_compact_rinex(text);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Compact RINEX with more than 1000 satellites.");
  set_language(Lang::Fr);
  EXPECT_EQ(read_compact_rinex(text).error(), "Compact RINEX de plus de 1000 satellites.");
}

}  // namespace
}  // namespace vexo::rinex
