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

const fs::path kCrxRinexDir = fs::path(VEXO_REALDATA_DIR) / "rinex";

std::string crx_read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

// Hatanaka values as they come out: value ÷ 1000, right-aligned in 14, two blanks.
std::string crx_value(std::string_view shown) {
  return std::string(14 - shown.size(), ' ') + std::string(shown) + "  ";
}
const std::string kCrxBlank(16, ' ');

const char* const kCrxV1Head =
    "1.0                 COMPACT RINEX FORMAT                    CRINEX VERS   / TYPE\n"
    "RNX2CRX ver.4.0.7                       28-Dec-21 00:17     CRINEX PROG / DATE\n"
    "     3    C1    L1    S1                                    # / TYPES OF OBSERV\n"
    "                                                            END OF HEADER\n";
const char* const kCrxV3Head =
    "3.0                 COMPACT RINEX FORMAT                    CRINEX VERS   / TYPE\n"
    "RNX2CRX ver.4.0.7                       28-Dec-21 00:17     CRINEX PROG / DATE\n"
    "G    2 C1C L1C                                              SYS / # / OBS TYPES\n"
    "                                                            END OF HEADER\n";
// The expansion drops the first two lines and copies the rest of the header.
std::string crx_header_out(std::string_view head) {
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

bool crx_is_v2_epoch(std::string_view line) {
  return line.size() >= 29 && line[18] == '.' && line[26] == ' ' && line[27] == ' ';
}

// The reference decompressor also writes the loss-of-lock and signal-strength flags, the
// receiver clock offset and no trailing blanks; the expansion leaves the flags and the clock
// out. Both texts go through the same reduction, so every value, identifier and epoch byte
// is still compared.
std::vector<std::string> crx_comparable(std::string_view text) {
  std::vector<std::string> out;
  bool body = false;
  for (const auto view : crx_test_lines(text)) {
    std::string line(view);
    if (body && crx_is_v2_epoch(line)) {
      line.resize(std::min<std::size_t>(line.size(), 68));
    } else if (body) {
      for (std::size_t at = 14; at < line.size(); at += 16) {
        line[at] = ' ';
        if (at + 1 < line.size()) line[at + 1] = ' ';
      }
    }
    if (view.find("END OF HEADER") != std::string_view::npos) body = true;
    if (body && !crx_is_v2_epoch(line)) {
      // The reference writes values under one thousand without the leading zero.
      for (std::size_t at = 0; at + 14 <= line.size(); at += 16) {
        const auto dot = line.find("0.", at);
        if (dot != std::string::npos && dot + 5 == at + 14 &&
            (dot == at || line[dot - 1] == ' ' || line[dot - 1] == '-')) {
          line.erase(dot, 1);
          line.insert(at, 1, ' ');
        }
      }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out.push_back(std::move(line));
  }
  return out;
}

TEST_F(CompactRinexTest, RealFilesExpandToTheReferenceText) {
  for (const char* name : {"georust_AJAC3550.21D", "georust_KOSG0010.95D", "georust_aopr0010.17d",
                           "georust_delf0010.21d", "georust_wsra0010.21d"}) {
    SCOPED_TRACE(name);
    const fs::path crx_path = kCrxRinexDir / "hatanaka" / name;
    std::string rinex_name = name;
    rinex_name.back() = rinex_name.back() == 'D' ? 'O' : 'o';
    const fs::path rinex_path = kCrxRinexDir / "hatanaka" / rinex_name;
    const std::string crx = crx_read_file(crx_path);
    const std::string expected = crx_read_file(rinex_path);
    ASSERT_FALSE(crx.empty());
    ASSERT_FALSE(expected.empty());
    const auto result = read_compact_rinex(crx);
    ASSERT_TRUE(result.ok()) << result.error();
    const auto got = crx_comparable(*result);
    const auto want = crx_comparable(expected);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    }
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
    char flag = 0;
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
    EXPECT_EQ(obs->epochs.size(), text == &*york ? 2880u : 70u);
    std::size_t pairs = 0;
    for (const ObsEpoch& epoch : obs->epochs) {
      for (const SatObs& sat : epoch.sats) {
        if (!sat.p2) continue;
        ++pairs;
        ASSERT_LT(std::abs(sat.c1 - *sat.p2), 100.0) << "G" << int(sat.prn) << " " << epoch.time;
      }
    }
    EXPECT_GT(pairs, 50u);
  }
}

TEST_F(CompactRinexTest, FieldDecodingRules) {
  struct Case {
    const char* name;
    std::vector<const char*> fields;
    std::vector<std::optional<std::int64_t>> values;
    unsigned order;
  };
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
    ArcState arc;
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
      const auto v = decode_hatanaka_field(arc, c.fields[i]);
      EXPECT_EQ(v.present, c.values[i].has_value()) << c.fields[i];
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
  const std::vector<Case> cases = {
      {"one byte", std::string(17, ' ') + "1", " 21 12 21  0  0 31.0000000  0  2G07G10"},
      {"longer line", std::string(prev.size() + 2, ' ') + "G1  ", prev + "  G1"},
      {"empty", "", prev},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(apply_text_diff(prev, c.diff), c.expected);
  }
  EXPECT_EQ(apply_text_diff(">2021 12", "&"), " 2021 12");
}

TEST_F(CompactRinexTest, SmallTextsExpandAsRinex) {
  const std::string ids14 = "G01G02G03G04G05G06G07G08G09G10G11G12G13G14";
  std::string many_sats =
      std::string(kCrxV1Head) + "&21 12 21  0  0 30.0000000  0 14" + ids14 + "\n\n";
  for (int i = 0; i < 14; ++i) many_sats += "3&1000\n";
  std::string many_out = crx_v1_header_out() + " 21 12 21  0  0 30.0000000  0 14" +
                         ids14.substr(0, 36) + "\n" + std::string(32, ' ') + ids14.substr(36) +
                         "\n";
  for (int i = 0; i < 14; ++i) many_out += crx_value("1.000") + kCrxBlank + kCrxBlank + "\n";

  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // output, or the error text
    bool v3 = false;
  };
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
       std::string(kCrxV1Head) + "&21 12 21  0  0 30.0000000  0  2G07G10\n\n3&251\n  5\n",
       crx_v1_header_out() + " 21 12 21  0  0 30.0000000  0  2G07G10\n" + crx_value("0.251") +
           kCrxBlank + kCrxBlank + "\n" + kCrxBlank + kCrxBlank + kCrxBlank + "\n"},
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
           crx_value("0.005") + kCrxBlank + kCrxBlank + "\n"},
      {"v3 system without types",
       std::string(kCrxV3Head) + "> 2021 12 21 00 00 30.0000000  0  2      R05G07\n\n\n1&5 2&6\n",
       crx_v3_header_out() + "> 2021 12 21 00 00 30.0000000  0  2\nR05\nG07" + crx_value("0.005") +
           crx_value("0.006") + "\n",
       true},
      {"blank flag is an ordinary epoch in v3",
       std::string(kCrxV3Head) + "> 2021 12 21 00 00 30.0000000     1      G07\n\n1&5\n",
       crx_v3_header_out() + "> 2021 12 21 00 00 30.0000000     1\nG07" + crx_value("0.005") +
           kCrxBlank + "\n",
       true},
      {"type count capped",
       "1.0                 COMPACT RINEX FORMAT\nprog\n"
       "999999                                                      # / TYPES OF OBSERV\n"
       "                                                            END OF HEADER\n"
       "&21 12 21  0  0 30.0000000  0  1G07\n\n\n",
       "999999                                                      # / TYPES OF OBSERV\n"
       "                                                            END OF HEADER\n"
       " 21 12 21  0  0 30.0000000  0  1G07\n" +
           [] {
             std::string s;
             for (int i = 0; i < 99; ++i) s += kCrxBlank + (i % 5 == 4 || i == 98 ? "\n" : "");
             return s;
           }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = c.v3 ? read_compact_rinex3(c.text) : read_compact_rinex(c.text);
    EXPECT_EQ(result.ok() ? *result : result.error(), c.expected);
  }
}

TEST_F(CompactRinexTest, OutputBeyondCapFails) {
  // Each satellite line of 99 blank types is 1,604 bytes from 4 input bytes.
  std::string text = std::string(kCrxV1Head);
  text.replace(text.find("     3    C1"), 6, "    99");
  std::string epoch = "&21 12 21  0  0 30.0000000  0999";
  for (int i = 0; i < 999; ++i) epoch += "G01";
  text += epoch + "\n";
  // Each repeat: an unchanged epoch, a blank clock, 999 blank data lines.
  for (int i = 0; i < 170; ++i) {
    text += i == 0 ? "\n" : " \n\n";
    text.append(999, '\n');
  }
  const auto result = read_compact_rinex(text);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Compact RINEX expansion larger than 256 MiB.");
  set_language(Lang::Fr);
  EXPECT_EQ(read_compact_rinex(text).error(), "Expansion Compact RINEX au-delà de 256 Mio.");
}

}  // namespace
}  // namespace vexo::rinex
