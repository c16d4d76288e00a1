// The observation reader over the real base-station files and small texts written to the
// format's columns.

#include "rinex/rinex_observations.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include "i18n/i18n.h"

namespace vexo::rinex {
namespace {

// In seconds, wide enough that the window from -kAll to kAll holds every epoch in these tests. A
// case that is not about the time window passes this pair.
constexpr double kAll = 1e12;
constexpr double kMar5th2010 = 1267747200;  // 2010-03-05 00:00:00

// Binary mode hands the reader the bytes as they are on disk, line endings included. A file that
// cannot be opened gives an empty string, so a wrong path shows up in the caller's assertions and
// not here.
std::string obs_file_text(const std::string& name) {
  std::ifstream in(std::filesystem::path(VEXO_REALDATA_DIR) / "rinex" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pointer aims into e.sats, so it is valid only while the epoch lives unchanged. A missing PRN
// gives nullptr, which callers assert on before reading fields.
const SatObs* find_sat(const ObsEpoch& e, int prn) {
  for (const SatObs& s : e.sats) {
    if (s.prn == prn) return &s;
  }
  return nullptr;
}

// Error texts follow the current language, which is state outside the fixture. English is set
// before each test and French put back afterwards, so a test may switch language without touching
// the next one.
class RinexObsTest : public ::testing::Test {
 protected:
  void SetUp() override { set_language(Lang::En); }
  void TearDown() override { set_language(Lang::Fr); }
};

TEST_F(RinexObsTest, ReadsEveryRealObservationFile) {
  struct Case {
    const char* file;
    double first_time;
    int prn;  // a satellite of the first epoch
    double c1;
    // Left empty, it would demand that the satellite has no P2, since the optional itself is
    // compared.
    std::optional<double> p2;
  };
  const Case cases[] = {
      // 2.11, mixed: P1 wins over C1, P2 is there.
      {"georinex_demo.10o", kMar5th2010, 13, 23095489.677, 23095481.949},
      {"georinex_rinex2onesat.10o", kMar5th2010, 13, 23095489.677, 23095481.949},
      // 3.01: C1C is the fifth type, C2P the fourth.
      {"georinex_demo3.10o", kMar5th2010, 13, 23095483.463, 23095481.949},
      // 2.10 GPS only, types L1 C1 L2 P2.
      {"rtklib_30400920.05o", 1112400000, 3, 24801780.917, 24801779.314},
      // Seconds written "0 .0000000" read as 0.
      {"georinex_badtime.10o", kMar5th2010, 13, 24799319.672, 24799319.752},
      // Starts with an event record; G03 has no P2 and falls back on C2.
      {"georinex_14601736.18o", 1529648250, 3, 22719526.844, 22719529.445},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The result is held in a local because find_sat returns a pointer into its epochs.
    const auto r = read_rinex_observations(obs_file_text(c.file), -kAll, kAll);
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_FALSE(r->epochs.empty());
    EXPECT_DOUBLE_EQ(r->epochs.front().time, c.first_time);
    const SatObs* sat = find_sat(r->epochs.front(), c.prn);
    ASSERT_NE(sat, nullptr);
    EXPECT_DOUBLE_EQ(sat->c1, c.c1);
    EXPECT_EQ(sat->p2, c.p2);
    // Starting below any real time lets the first epoch pass the strict comparison. From then on
    // an epoch that repeats or steps back in time fails, so each file must come out strictly
    // ascending.
    double last = -kAll;
    for (const ObsEpoch& e : r->epochs) {
      EXPECT_FALSE(e.sats.empty());
      EXPECT_GT(e.time, last);
      last = e.time;
      // A C1 of zero stands for a missing measurement, so a satellite that carries one should have
      // been left out of the epoch.
      for (const SatObs& s : e.sats) EXPECT_NE(s.c1, 0);
    }
  }
}

TEST_F(RinexObsTest, RealFileDetails) {
  const auto demo = read_rinex_observations(obs_file_text("georinex_demo.10o"), -kAll, kAll);
  ASSERT_TRUE(demo.ok());
  // Compared with ==, so these are the exact doubles that the header's decimal text reads as. An
  // absent position would fail too, as an empty optional equals no value.
  const std::array<double, 3> xyz{4789028.4701, 176610.0133, 4195017.0310};
  EXPECT_EQ(demo->approx_position, xyz);
  // Fourteen satellites of which the GLONASS and SBAS ones are dropped; the list runs on.
  ASSERT_EQ(demo->epochs.front().sats.size(), 10u);
  // The last GPS satellite sits at the end of the list, so finding it there shows that the reader
  // followed the list past its first line and kept the file's order.
  EXPECT_EQ(demo->epochs.front().sats.back().prn, 15);

  // The second epoch of the 2018 file, at 06:17:45.
  const auto mixed =
      read_rinex_observations(obs_file_text("georinex_14601736.18o"), 1529648265, 1529648265);
  // The window's start and end are the same second, 15 s after the file's first epoch at
  // 1529648250. Exactly one epoch comes back, which needs both bounds to be inclusive.
  ASSERT_TRUE(mixed.ok());
  ASSERT_EQ(mixed->epochs.size(), 1u);
  const SatObs* g03 = find_sat(mixed->epochs.front(), 3);
  ASSERT_NE(g03, nullptr);
  EXPECT_DOUBLE_EQ(g03->c1, 22726104.156);
  EXPECT_EQ(g03->p2, 22726108.059);

  // A file without observations is a success with no epochs, not an error, and the position stays
  // unset instead of becoming zeros.
  const auto blank = read_rinex_observations(obs_file_text("georinex_blank.10o"), -kAll, kAll);
  ASSERT_TRUE(blank.ok());
  EXPECT_TRUE(blank->epochs.empty());
  EXPECT_FALSE(blank->approx_position.has_value());
}

// Writers for the small texts: a header line is its content padded to 60 bytes, then the label.
std::string hl(std::string content, const std::string& label) {
  // resize counts bytes and also cuts longer content, so the label starts at byte 60 whatever is
  // passed. A two-byte character takes two of the 60.
  content.resize(60, ' ');
  return content + label + "\n";
}
const std::string kV3Head = hl("     3.03           OBSERVATION DATA    G", "RINEX VERSION / TYPE");
const std::string kV2Head = hl("     2.11           OBSERVATION DATA    G", "RINEX VERSION / TYPE");
// Sixty blanks and the label. Text appended after it is read as epochs.
const std::string kEnd = hl("", "END OF HEADER");
// Observation fields of 16 bytes: value F14.3 and two flag bytes.
std::string f(double v) {
  // Width 14 plus two blanks makes 16 bytes: f(2e7) gives two blanks, 20000000.000 and two more
  // blanks. Up to ten digits fit before the point; a wider value would push the later fields out
  // of their columns.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%14.3f  ", v);
  return buf;
}
// An absent observation still takes its 16 bytes, so the fields after it stay in place. The
// parentheses matter: braces would build a two-character string.
const std::string kBlank16(16, ' ');
std::string fmt_prn(int prn) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "G%02d", prn);
  return buf;
}
// The order here fixes what each field of a satellite line means: the first is C1C, the second C1W
// and the third C2W. Cases that write f(2e7) alone therefore set C1C.
const std::string kV3Types = hl("G    3 C1C C1W C2W", "SYS / # / OBS TYPES");
// P1 comes after C1 and P2 is fourth, so a case that wants P2 must fill or blank the L1 field
// before it.
const std::string kV2Types = hl("     4    C1    P1    L1    P2", "# / TYPES OF OBSERV");

// Rows may stop early, and the members left out keep their defaults. A row that ends after its
// epoch count thus expects no P2.
struct EdgeCase {
  const char* name;
  std::string text;
  double start = -kAll, end = kAll;
  // When this is set, the members below are not looked at.
  std::string error;  // expected English error, or empty
  int epochs = 0;
  double c1 = 0;  // of the first satellite of the first epoch
  std::optional<double> p2;
};

TEST_F(RinexObsTest, EdgeCases) {
  // One satellite, flag 0, at exactly kMar5th2010, so the window cases can place their bounds on
  // it or half a second past it.
  const std::string v3_epoch = "> 2010 03 05 00 00  0.0000000  0  1\n";
  // Two groups need care. A type line with a blank system letter extends the system above it:
  // after G it adds C1C as the second type, after E it gives GPS nothing. The two-digit years use
  // windows one instant wide, which pins the century: 79 must be 3439756800, in 2079, and 80 must
  // be 315532800, in 1980.
  const EdgeCase cases[] = {
      {"nav type", hl("     3.03           N: GNSS NAV DATA", "RINEX VERSION / TYPE") + kEnd, -kAll,
       kAll, "RINEX file of type “N” (observations expected)."},
      // The type byte falls inside a two-byte character, so it is absent.
      {"type byte off a boundary", hl("     3.03          \xC3\xA9", "RINEX VERSION / TYPE") + kEnd,
       -kAll, kAll, "RINEX file of type “” (observations expected)."},
      // No version line: the version 2 rules, so the version 2 error.
      {"no version line", kV3Types + kEnd, -kAll, kAll, "No C1/P1 code in the RINEX v2 header."},
      {"only galileo and glonass",
       kV3Head + hl("E    2 C1C C5Q", "SYS / # / OBS TYPES") +
           hl("R    1 C1C", "SYS / # / OBS TYPES") + kEnd,
       -kAll, kAll, "No GPS C1 code in the RINEX header."},
      {"blank line after galileo",
       kV3Head + hl("E    1 C5Q", "SYS / # / OBS TYPES") + hl("       C1C", "SYS / # / OBS TYPES") +
           kEnd,
       -kAll, kAll, "No GPS C1 code in the RINEX header."},
      {"gps list continued",
       kV3Head + hl("G    2 L1C", "SYS / # / OBS TYPES") + hl("       C1C", "SYS / # / OBS TYPES") +
           kEnd + v3_epoch + "G05" + f(1) + f(2e7) + "\n",
       -kAll, kAll, "", 1, 2e7},
      {"c1c blank takes c1w",
       kV3Head + kV3Types + kEnd + v3_epoch + "G05" + kBlank16 + f(2e7) + f(2.1e7) + "\n", -kAll,
       kAll, "", 1, 2e7, 2.1e7},
      {"c1c zero takes c1w", kV3Head + kV3Types + kEnd + v3_epoch + "G05" + f(0) + f(2e7) + "\n",
       -kAll, kAll, "", 1, 2e7},
      {"only c2w is dropped",
       kV3Head + kV3Types + kEnd + v3_epoch + "G05" + kBlank16 + kBlank16 + f(2.1e7) + "\n", -kAll,
       kAll, "", 0},
      {"bad year outside the window", kV3Head + kV3Types + kEnd + "> x 03 05 00 00  0.0\n", 0, 1,
       "epoch: year"},
      {"no seconds", kV3Head + kV3Types + kEnd + "> 2010 03 05 00 00\n", -kAll, kAll,
       "epoch: second"},
      {"february 30th", kV3Head + kV3Types + kEnd + "> 2010 02 30 00 00  0.0 4 0\n", -kAll, kAll,
       "epoch: invalid date"},
      // Its day count would overflow 64 bits.
      {"year of 18 digits", kV3Head + kV3Types + kEnd + "> 999999999999999999 03 05 00 00  0.0\n",
       -kAll, kAll, "epoch: invalid date"},
      {"flag 1 is ordinary",
       kV3Head + kV3Types + kEnd + "> 2010 03 05 00 00  0.0000000  1  1\nG05" + f(2e7) + "\n",
       -kAll, kAll, "", 1, 2e7},
      // The three event lines look like an epoch and its satellite: all skipped.
      {"flag 4 skips its lines",
       kV3Head + kV3Types + kEnd +
           "> 2010 03 05 00 00  0.0000000  4  3\n> 2010 03 05 00 00  0.0 0 1\nG05" + f(1e7) +
           "\nCOMMENT\n" + v3_epoch + "G05" + f(2e7) + "\n",
       -kAll, kAll, "", 1, 2e7},
      {"window start kept", kV3Head + kV3Types + kEnd + v3_epoch + "G05" + f(2e7) + "\n",
       kMar5th2010, kMar5th2010 + 1, "", 1, 2e7},
      {"window end kept", kV3Head + kV3Types + kEnd + v3_epoch + "G05" + f(2e7) + "\n",
       kMar5th2010 - 1, kMar5th2010, "", 1, 2e7},
      {"just outside", kV3Head + kV3Types + kEnd + v3_epoch + "G05" + f(2e7) + "\n",
       kMar5th2010 + 0.5, kAll, "", 0},
      {"no gps l1 no epoch", kV3Head + kV3Types + kEnd + v3_epoch + "R05" + f(2e7) + "\n", -kAll,
       kAll, "", 0},
      // Version 2: P1 wins over an earlier-listed C1.
      {"v2 p1 before c1",
       kV2Head + kV2Types + kEnd + " 10  3  5  0  0  0.0000000  0  1G05\n" + f(2e7) + f(2.2e7) +
           kBlank16 + f(2.1e7) + "\n",
       -kAll, kAll, "", 1, 2.2e7, 2.1e7},
      {"v2 bad date is not an epoch",
       kV2Head + kV2Types + kEnd + " 10  x  5  0  0  0.0000000  0  1G05\n" + f(2e7) + "\n", -kAll,
       kAll, "", 0},
      {"v2 year 79",
       kV2Head + kV2Types + kEnd + " 79  1  1  0  0  0.0000000  0  1G05\n" + f(2e7) + "\n",
       3439756800, 3439756800, "", 1, 2e7},
      {"v2 year 80",
       kV2Head + kV2Types + kEnd + " 80  1  1  0  0  0.0000000  0  1G05\n" + f(2e7) + "\n",
       315532800, 315532800, "", 1, 2e7},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = read_rinex_observations(c.text, c.start, c.end);
    // An expected failure ends here, since a failed result has no epochs to look at.
    if (!c.error.empty()) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), c.error);
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(static_cast<int>(r->epochs.size()), c.epochs);
    // Calling front() on an empty list is undefined, so a case that expects no epoch stops after
    // the count.
    if (c.epochs == 0) continue;
    EXPECT_DOUBLE_EQ(r->epochs.front().sats.front().c1, c.c1);
    EXPECT_EQ(r->epochs.front().sats.front().p2, c.p2);
  }
}

TEST_F(RinexObsTest, V2ContinuedSatelliteListAndTwoLinesPerSatellite) {
  // Fifteen satellites, seven types (C1 first): each satellite takes two lines.
  std::string text = kV2Head +
                     hl("     7    C1    L1    L2    S1    S2    D1    P2", "# / TYPES OF OBSERV") +
                     kEnd + " 10  3  5  0  0  0.0000000  0 15";
  // The epoch line is 32 bytes up to here and each name takes three, so twelve names end at byte
  // 68. The continuation line repeats the 32 blanks so that G13 starts in the same column as G01.
  for (int s = 1; s <= 12; ++s) text += fmt_prn(s);
  text += "\n" + std::string(32, ' ');
  for (int s = 13; s <= 15; ++s) text += fmt_prn(s);
  text += "\n";
  for (int s = 1; s <= 15; ++s) {
    // Five fields fill the 80 bytes of a line, which leaves D1 and P2 for the second. Adding s
    // makes every C1 and P2 differ, so a reader that slips by a line picks up a wrong value and
    // fails on the last satellite.
    text += f(2e7 + s) + f(1) + f(1) + f(1) + f(1) + "\n" + f(1) + f(2.1e7 + s) + "\n";
  }
  const auto r = read_rinex_observations(text, -kAll, kAll);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->epochs.size(), 1u);
  ASSERT_EQ(r->epochs[0].sats.size(), 15u);
  const SatObs& last = r->epochs[0].sats.back();
  EXPECT_EQ(last.prn, 15);
  EXPECT_DOUBLE_EQ(last.c1, 2e7 + 15);
  EXPECT_EQ(last.p2, 2.1e7 + 15);
}

TEST_F(RinexObsTest, ApproxPositionNeedsThreeNumbers) {
  // Two coordinates out of three leave the position unset, while the rest of the header is still
  // accepted. No epoch follows the header, and that is no error either.
  const auto r = read_rinex_observations(
      kV2Head + hl("   4789028.4701    176610.0133", "APPROX POSITION XYZ") + kV2Types + kEnd,
      -kAll, kAll);
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->approx_position.has_value());
}

TEST_F(RinexObsTest, FrenchErrorText) {
  // Overrides the English set by SetUp. Month 13 is a readable number but no valid month, so the
  // error is about the date and not about a field.
  set_language(Lang::Fr);
  const auto r =
      read_rinex_observations(kV3Head + kV3Types + kEnd + "> 2010 13 05 00 00 0.0\n", -kAll, kAll);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "époque : date invalide");
}

}  // namespace
}  // namespace vexo::rinex
