// The navigation reader over the real broadcast files (and the RINEX 3 form of a RINEX 2
// file, made by an independent script) and small texts written to the format's columns.

#include "rinex/rinex_navigation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "i18n/i18n.h"

namespace vexo::rinex {
namespace {

constexpr double kWeek = 604800;
constexpr double kGpsOrigin = 315964800;
const char* const kNoGps = "No sane GPS ephemeris in the navigation file.";

std::string nav_file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string real_nav(const char* name) {
  return nav_file_text(std::filesystem::path(VEXO_REALDATA_DIR) / "rinex" / name);
}

class RinexNavTest : public ::testing::Test {
 protected:
  void SetUp() override { set_language(Lang::En); }
  void TearDown() override { set_language(Lang::Fr); }
};

TEST_F(RinexNavTest, ReadsRealVersion3Files) {
  // 3.02 with its version left-aligned in the line.
  const auto demo = read_rinex_navigation(real_nav("georinex_demo_nav3.17n"));
  ASSERT_TRUE(demo.ok()) << demo.error();
  EXPECT_EQ(demo->size(), 4u);
  ASSERT_EQ(demo->count(1), 1u);
  const GpsEphemeris& g01 = demo->at(1).front();
  EXPECT_EQ(g01.toc, 1510876800);  // 2017-11-17 00:00:00
  EXPECT_EQ(g01.toe, 432000 + 1975 * kWeek + kGpsOrigin);
  EXPECT_DOUBLE_EQ(g01.af0, -1.082336530089e-05);
  EXPECT_DOUBLE_EQ(g01.af1, -2.387423592154e-12);
  EXPECT_DOUBLE_EQ(g01.m0, 2.261013945883);
  EXPECT_DOUBLE_EQ(g01.e, 7.114754174836e-03);
  EXPECT_DOUBLE_EQ(g01.sqrt_a, 5153.672552109);
  EXPECT_DOUBLE_EQ(g01.omega_dot, -7.981403982171e-09);
  EXPECT_DOUBLE_EQ(g01.idot, 5.718095441587e-10);

  // 3.03 mixed: "G 1" is satellite 1 (D exponents); both records of satellite 4 are
  // unhealthy (63); GLONASS and Galileo are stepped over.
  const auto spare = read_rinex_navigation(real_nav("georinex_spare_filled_nav3.rnx"));
  ASSERT_TRUE(spare.ok()) << spare.error();
  EXPECT_EQ(spare->size(), 1u);
  ASSERT_EQ(spare->count(1), 1u);
  const auto& g1 = spare->at(1);
  ASSERT_EQ(g1.size(), 2u);
  EXPECT_EQ(g1[0].toe, 259200 + 2086 * kWeek + kGpsOrigin);
  EXPECT_EQ(g1[1].toe, 266400 + 2086 * kWeek + kGpsOrigin);
  EXPECT_DOUBLE_EQ(g1[1].af0, -0.247989315540e-03);
  EXPECT_DOUBLE_EQ(g1[1].crs, -20.9375);

  // The RINEX 2 file of station 3040 in RINEX 3.04 form: 164 healthy records of 28
  // satellites; satellite 15's records are out of order in the file.
  const auto brdc = read_rinex_navigation(
      nav_file_text(std::filesystem::path(VEXO_FIXTURES_DIR) / "rtklib_nav3/brdc_3040_0920.rnx"));
  ASSERT_TRUE(brdc.ok()) << brdc.error();
  EXPECT_EQ(brdc->size(), 28u);
  std::size_t records = 0;
  for (const auto& [prn, list] : *brdc) {
    records += list.size();
    for (std::size_t k = 1; k < list.size(); ++k) EXPECT_LE(list[k - 1].toe, list[k].toe) << +prn;
  }
  EXPECT_EQ(records, 164u);
  EXPECT_EQ(brdc->at(15).size(), 10u);
}

TEST_F(RinexNavTest, MergedFileWithoutGpsFails) {
  // The IGS merged excerpt holds Galileo records only, two of them cut short.
  const std::string text = real_nav("georinex_BRDC00IGS_R_20201360000_01D_MN.rnx");
  EXPECT_EQ(read_rinex_navigation(text).error(), kNoGps);
  set_language(Lang::Fr);
  EXPECT_EQ(read_rinex_navigation(text).error(),
            "Aucune éphéméride GPS saine dans le fichier de navigation.");
}

TEST_F(RinexNavTest, RefusesRinex2InBothLanguages) {
  const struct {
    const char* file;
    const char* text;
  } cases[] = {
      {"georinex_14601736.18n", "Navigation RINEX v2.11 (v3 attendue)."},
      {"georinex_demo.10n", "Navigation RINEX v2.11 (v3 attendue)."},
      {"georinex_brdc2800.15n", "Navigation RINEX v2 (v3 attendue)."},
      {"rtklib_30400920.05n", "Navigation RINEX v2.1 (v3 attendue)."},
  };
  for (const auto& c : cases) {
    const std::string text = real_nav(c.file);
    for (const Lang lang : {Lang::En, Lang::Fr}) {
      set_language(lang);
      const auto r = read_rinex_navigation(text);
      ASSERT_FALSE(r.ok()) << c.file;
      EXPECT_EQ(r.error(), c.text) << c.file;
    }
  }
}

TEST_F(RinexNavTest, NavFieldSlicesAndExponents) {
  // Four 19-byte fields from byte 4, the last cut short by the line's end.
  const std::string line = std::string("    ") + " 1.500000000000D+02" + "         -2.5d-01 " +
                           std::string(19, ' ') + "   3.0E+00";
  EXPECT_EQ(nav_field(line, 0), 150.0);
  EXPECT_EQ(nav_field(line, 1), -0.25);
  EXPECT_TRUE(std::isnan(nav_field(line, 2)));  // blank
  EXPECT_EQ(nav_field(line, 3), 3.0);  // cut short by the line's end: read as far as it goes
  EXPECT_TRUE(std::isnan(nav_field(line, 4)));  // past the end
  EXPECT_TRUE(std::isnan(nav_field("    1.5x", 0)));
  // A multi-byte character across the field's end.
  EXPECT_TRUE(std::isnan(nav_field(std::string(21, ' ') + "1\xc3\xa9", 0)));
}

// A record of GPS satellite 5 dated 2024-03-15 02:00:00, one field per cell.
struct NavRecord {
  std::string first = "G05 2024 03 15 02 00 00";
  std::array<std::array<std::string, 4>, 8> cells;

  NavRecord() {
    for (auto& line : cells) line.fill(" 0.000000000000D+00");
    cells[0] = {"", "-2.479013055563D-04", "-1.216449163621D-11", " 1.000000000000D-18"};
    cells[2][1] = " 9.235781384632D-03";  // e
    cells[2][3] = " 5.153638690948D+03";  // sqrt_a
    cells[4][0] = " 9.785100924501D-01";  // i0
    cells[3][0] = " 7.200000000000D+03";  // toe
    cells[5][2] = " 2.305000000000D+03";  // week
  }
  std::string text() const {
    std::string out = first;
    for (std::size_t k = 1; k < 4; ++k) out += cells[0][k];
    out += '\n';
    for (std::size_t l = 1; l < 8; ++l) {
      out += "    ";
      for (const std::string& c : cells[l]) out += c;
      out += '\n';
    }
    return out;
  }
};

constexpr const char* kNavHeader =
    "     3.04           N: GNSS NAV DATA    M: MIXED            RINEX VERSION / TYPE\n"
    "                                                            END OF HEADER\n";

std::string nav_text(const std::string& body) {
  return kNavHeader + body;
}

TEST_F(RinexNavTest, ReadsOneRecordField) {
  const auto r = read_rinex_navigation(nav_text(NavRecord().text()));
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->count(5), 1u);
  const GpsEphemeris& e = r->at(5).front();
  EXPECT_EQ(e.toc, 1710468000);  // 2024-03-15 02:00:00
  EXPECT_DOUBLE_EQ(e.af0, -2.479013055563e-04);
  EXPECT_DOUBLE_EQ(e.af1, -1.216449163621e-11);
  EXPECT_DOUBLE_EQ(e.af2, 1e-18);
  EXPECT_EQ(e.toe, 7200 + 2305 * kWeek + kGpsOrigin);
  EXPECT_DOUBLE_EQ(e.sqrt_a, 5153.638690948);
  EXPECT_DOUBLE_EQ(e.i0, 0.9785100924501);
}

TEST_F(RinexNavTest, DiscardsBadRecords) {
  const struct {
    const char* what;
    void (*spoil)(NavRecord&);
  } cases[] = {
      {"health 1", [](NavRecord& r) { r.cells[6][1] = " 1.000000000000D+00"; }},
      {"health blank", [](NavRecord& r) { r.cells[6][1] = std::string(19, ' '); }},
      {"sqrt_a 0", [](NavRecord& r) { r.cells[2][3] = " 0.000000000000D+00"; }},
      {"sqrt_a 1000", [](NavRecord& r) { r.cells[2][3] = " 1.000000000000D+03"; }},
      {"sqrt_a blank", [](NavRecord& r) { r.cells[2][3] = std::string(19, ' '); }},
      {"toe blank", [](NavRecord& r) { r.cells[3][0] = std::string(19, ' '); }},
      {"week unreadable", [](NavRecord& r) { r.cells[5][2] = "         2305 weeks"; }},
      {"seconds with a point", [](NavRecord& r) { r.first = "G05 2024 03 15 02 00 0.0"; }},
      {"30 February", [](NavRecord& r) { r.first = "G05 2024 02 30 02 00 00"; }},
      {"five epoch numbers", [](NavRecord& r) { r.first = "G05 2024 03 15 02 00   "; }},
      {"PRN 0", [](NavRecord& r) { r.first[1] = '0', r.first[2] = '0'; }},
      {"PRN unreadable", [](NavRecord& r) { r.first[2] = 'x'; }},
  };
  for (const auto& c : cases) {
    NavRecord record;
    c.spoil(record);
    const auto r = read_rinex_navigation(nav_text(record.text()));
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error(), kNoGps) << c.what;
  }
  // Cut short by the end of the text.
  std::string cut = NavRecord().text();
  cut.resize(cut.rfind('\n', cut.size() - 2) + 1);
  EXPECT_EQ(read_rinex_navigation(nav_text(cut)).error(), kNoGps);
  // No end of header: no records.
  EXPECT_EQ(read_rinex_navigation(NavRecord().text()).error(), kNoGps);
}

TEST_F(RinexNavTest, StepsOverOtherSystems) {
  const std::string glonass =
      "R21 2020 01 01 15 15 00-9.544007480145E-05-1.818989403546E-12 3.132000000000E+05\n"
      "    -4.230205566406E+03-1.215862274170E+00-9.313225746155E-10 0.000000000000E+00\n"
      "     1.328518505859E+04-2.664722442627E+00 0.000000000000E+00 4.000000000000E+00\n"
      "     2.137510400391E+04 1.413403511047E+00-9.313225746155E-10 0.000000000000E+00\n";
  // The fourth line RINEX 3.05 adds begins with blanks.
  const std::string glonass_305 =
      glonass +
      "     0.000000000000E+00 0.000000000000E+00 0.000000000000E+00 0.000000000000E+00\n";
  // A Galileo record's lines are consumed whatever they hold: read as a GPS record, its
  // second line would start a healthy one of satellite 6 that swallows satellite 5's.
  NavRecord galileo;
  galileo.first = "E05 2024 03 15 02 00 00";
  galileo.cells[3][3] = " 5.153638690948D+03";
  std::string galileo_text = galileo.text();
  const std::size_t second = galileo_text.find('\n') + 1;
  galileo_text.replace(second, galileo_text.find('\n', second) - second,
                       "G06 2024 03 15 02 00 00" + std::string(57, ' '));
  const std::string texts[] = {
      nav_text(glonass + NavRecord().text()),
      // Without a version line the text is read all the same.
      std::string(60, ' ') + "END OF HEADER\n" + glonass_305 + galileo_text + NavRecord().text(),
  };
  for (const std::string& text : texts) {
    const auto r = read_rinex_navigation(text);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->size(), 1u);
    EXPECT_EQ(r->count(5), 1u);
  }
}

TEST_F(RinexNavTest, SortsEachSatelliteByToe) {
  NavRecord late, early, equal;
  late.cells[0][1] = " 1.000000000000D-04";
  early.cells[0][1] = " 2.000000000000D-04";
  early.cells[3][0] = " 0.000000000000D+00";  // 7200 s before `late`
  equal.cells[0][1] = " 3.000000000000D-04";  // same toe as `late`, after it in the file
  const auto r = read_rinex_navigation(nav_text(late.text() + early.text() + equal.text()));
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& list = r->at(5);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].af0, 2e-4);
  EXPECT_EQ(list[1].af0, 1e-4);
  EXPECT_EQ(list[2].af0, 3e-4);
  EXPECT_EQ(list[1].toe - list[0].toe, 7200);
}

TEST_F(RinexNavTest, VersionErrorForUnreadableVersion) {
  const std::string text =
      "     x              N: GNSS NAV DATA    M: MIXED            RINEX VERSION / TYPE\n"
      "                                                            END OF HEADER\n" +
      NavRecord().text();
  EXPECT_EQ(read_rinex_navigation(text).error(), "Navigation RINEX v0 (v3 attendue).");
}

}  // namespace
}  // namespace vexo::rinex
