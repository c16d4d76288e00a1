// VBO logs: sections, columns, units, time with the midnight rule, GPS fixes, gates and the
// companion video, on small texts and on real logs.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "kelo-vbo/lib.h"
#include "testing/temp_dir.h"

namespace kelo::vbo {
namespace {

VboLog parse_ok(const std::string& text, const std::filesystem::path& path = "/tmp/x.vbo") {
  auto r = parse_vbo(text, path);
  if (auto* e = std::get_if<VboError>(&r)) ADD_FAILURE() << vbo_error_text(*e);
  return std::get<VboLog>(std::move(r));
}

std::string error_of(const std::string& text) {
  auto r = parse_vbo(text, "x.vbo");
  return std::holds_alternative<VboError>(r) ? vbo_error_text(std::get<VboError>(r)) : "ok";
}

TEST(VboStructure, ErrorsInOrder) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "no [data] section: this is not a VBO log"},
      {"title\n[ data]\n1 2\n", "no [data] section: this is not a VBO log"},
      {"title\n[data]\n1 2\n", "no [column names] or [header] section to name the columns"},
      {"title\n[column names]\n\n[data]\n1\n",
       "no [column names] or [header] section to name the columns"},
      {"title\n[column names]\na b\n[data]\n  \n\t\n", "the [data] section holds no usable rows"},
      {"t\n[column names]\ntime x\n[data]\nx 1\nnan 2\n", "the time column holds no usable time"},
      {"t\n[DATA]\n1\n[Header]\n col \n", "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

TEST(VboStructure, TitleSectionsRowsAndNumbers) {
  const VboLog log = parse_ok(
      " File created on 3/12/2013 \r\n"
      "dropped before any section\r\n"
      "[column names]\r\n"
      "a b c d\r\n"
      "ignored second line\r\n"
      "[data]\r\n"
      "1 2\r\n"
      "1 2 3 4 5 6\r\n"
      "+5123.456 word -inf NaN\r\n"
      "[comments]\r\n"
      "  kept as it is  \r\n"
      "[data]\r\n"
      "1e3 2,5 INFINITY .5\r\n");
  EXPECT_EQ(log.title, "File created on 3/12/2013");
  ASSERT_EQ(log.channels.size(), 4u);
  ASSERT_EQ(log.channels[0].values.size(), 4u);
  EXPECT_EQ(log.channels[0].values[2], 5123.456);
  EXPECT_TRUE(std::isnan(log.channels[1].values[2]));
  EXPECT_TRUE(std::isnan(log.channels[1].values[3]));  // a decimal comma is no number
  EXPECT_EQ(log.channels[2].values[2], -INFINITY);
  EXPECT_EQ(log.channels[2].values[3], INFINITY);
  EXPECT_EQ(log.channels[3].values[1], 4.0);  // words beyond the last column are ignored
  EXPECT_TRUE(std::isnan(log.channels[3].values[0]));
  EXPECT_EQ(log.channels[3].values[3], 0.5);
  EXPECT_EQ(log.comments, std::vector<std::string>{"  kept as it is  "});
  EXPECT_EQ(log.channels[0].label, "a");

  EXPECT_EQ(parse_ok("[data]\n1\n[header]\n h \n").title, "");
  EXPECT_EQ(parse_ok("\nlost\n[header]\nh\n[data]\n1\n").title, "");
}

TEST(VboTime, MidnightRuleAndSamplePeriods) {
  const VboLog midnight = parse_ok("t\n[column names]\ntime\n[data]\n235959.90\n000000.10\n");
  EXPECT_NEAR(midnight.time_abs[0], 86399.9, 1e-9);
  EXPECT_NEAR(midnight.time_abs[1], 86400.1, 1e-9);
  EXPECT_NEAR(midnight.time_rel[1], 0.2, 1e-9);
  const VboLog back = parse_ok("t\n[column names]\ntime\n[data]\n120000.50\n120000.00\n250000\n");
  EXPECT_EQ(back.time_abs[1], 43200.0);  // a step back under a second adds no day
  EXPECT_EQ(back.time_abs[2], 90000.0);
  const VboLog tsample0 = parse_ok("t\n[column names]\ntsample\n[data]\n0\n0\n0\n");
  EXPECT_NEAR(tsample0.time_abs[2], 0.2, 1e-12);
  const VboLog tsample = parse_ok("t\n[column names]\nTSAMPLE\n[data]\n0.05\n0\n0\n");
  EXPECT_NEAR(tsample.time_abs[2], 0.1, 1e-12);
  // A log whose clock starts late counts from its first time.
  const VboLog late = parse_ok("t\n[column names]\ntime\n[data]\nx\n100000.00\n100000.50\n");
  EXPECT_TRUE(std::isnan(late.time_rel[0]));
  EXPECT_EQ(late.time_rel[1], 0.0);
  EXPECT_EQ(late.time_rel[2], 0.5);
}

TEST(VboColumns, UnitsFixesAndGates) {
  const VboLog units = parse_ok(
      "t\n[column names]\nsats time lat long velocity heading height vert-vel x AVITIME\n"
      "[channel units]\nu8\nu9\nu10\n[data]\n3 0 3000 120 36 0 5 3\n4 0 -3000 -120 x 0 5 x\n");
  const char* want[] = {"", "s", "°", "°", "km/h", "°", "m", "u8", "u9", "ms"};
  for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(units.channels[k].unit, want[k]) << k;
  ASSERT_EQ(units.fixes.size(), 2u);
  EXPECT_EQ(units.fixes[0].lat, 50.0);
  EXPECT_EQ(units.fixes[0].lon, -2.0);
  EXPECT_EQ(units.fixes[0].fix, 0);  // three satellites
  EXPECT_EQ(units.fixes[1].fix, 3);
  EXPECT_DOUBLE_EQ(units.fixes[0].speed_2d, 10.0);
  EXPECT_DOUBLE_EQ(units.fixes[0].speed_3d, std::sqrt(109.0));
  EXPECT_EQ(units.fixes[1].speed_2d, 0.0);
  EXPECT_EQ(units.fixes[1].speed_3d, 0.0);
  EXPECT_EQ(units.fixes[0].alt, 5.0);

  const VboLog gates = parse_ok(
      "t\n[column names]\nx\n[data]\n1\n[laptiming]\n"
      "Start   +120 -3000 +121 -3001.5 \xC2\xAC Start / Finish\n"
      "Split +120 word -3000 +121 -3001.5\n"
      "Split 1 2 3\n");
  ASSERT_EQ(gates.gates.size(), 2u);
  EXPECT_EQ(gates.gates[0].label, "Start / Finish");
  EXPECT_EQ(gates.gates[0].lat1, -50.0);
  EXPECT_EQ(gates.gates[0].lon1, -2.0);
  EXPECT_EQ(gates.gates[0].lat2, -50.025);
  EXPECT_NEAR(gates.gates[0].lon2, -2.0166666, 1e-6);
  EXPECT_EQ(gates.gates[1].label, "Split");
  EXPECT_TRUE(parse_ok("t\n[column names]\nlat\n[data]\n1\n").fixes.empty());
}

TEST(VboVideo, CompanionFileAndOffset) {
  const vexo::TempDir dir("kelo_vbo_video");
  std::ofstream(dir / "run_0012.mov") << "x";
  std::ofstream(dir / "run_0001.mov") << "x";
  const std::string head = "t\n[column names]\ntime avitime avifileindex\n";
  const VboLog log = parse_ok(
      head + "[avi]\nrun_\n.mov\n[data]\n100000 nan 12.7\n100000.5 2000 12\n", dir / "a.vbo");
  ASSERT_TRUE(log.video.has_value());
  EXPECT_EQ(log.video->file_index[0], 12u);
  EXPECT_EQ(vbo_video_path(log), dir / "run_0012.mov");
  EXPECT_EQ(vbo_video_offset(log), 1.5);  // the first row with a video time
  const VboLog nan_index =
      parse_ok(head + "[avi]\nrun_\nmov\n[data]\n100000 0 nan\n", dir / "a.vbo");
  EXPECT_EQ(vbo_video_path(nan_index), dir / "run_0001.mov");
  const VboLog single = parse_ok(head + "[avi]\nrun_\n[data]\n100000 0 1\n", dir / "a.vbo");
  EXPECT_EQ(single.video->extension, "avi");
  EXPECT_FALSE(vbo_video_path(single).has_value());  // no such file
  // A name with folders in it still names a file beside the log.
  std::filesystem::create_directories(dir / "sub");
  const VboLog escape =
      parse_ok(head + "[avi]\n../sub/run_\nmov\n[data]\n100000 0 1\n", dir / "sub" / "a.vbo");
  EXPECT_FALSE(vbo_video_path(escape).has_value());
  std::ofstream(dir / "sub" / "run_0001.mov") << "x";
  EXPECT_EQ(vbo_video_path(escape), dir / "sub" / "run_0001.mov");
  const VboLog no_avitime =
      parse_ok("t\n[column names]\ntime\n[avi]\nrun_\n[data]\n1\n", dir / "a.vbo");
  EXPECT_FALSE(no_avitime.video.has_value());
}

TEST(VboRealLogs, RacelogicSample) {
  // Racelogic's knowledge-base sample: 6 rows at 100 Hz, 9 columns, lat/long in minutes.
  auto r = read_vbo_file(VEXO_REALDATA_DIR "/vbo/thaabomb_sample.vbo");
  ASSERT_TRUE(std::holds_alternative<VboLog>(r));
  const VboLog& log = std::get<VboLog>(r);
  EXPECT_EQ(log.title, "File created on 3/12/2013 @ 10:57");
  ASSERT_EQ(log.channels.size(), 9u);
  EXPECT_EQ(log.channels[1].label, "time");
  EXPECT_EQ(log.channels[4].label, "velocity kmh");
  ASSERT_EQ(log.time_rel.size(), 6u);
  EXPECT_NEAR(log.time_abs[0], 10 * 3600 + 56 * 60 + 33.68, 1e-9);
  EXPECT_NEAR(log.time_rel[5], 0.05, 1e-9);
  ASSERT_EQ(log.fixes.size(), 6u);
  EXPECT_NEAR(log.fixes[0].lat, 3119.37247163 / 60, 1e-12);
  EXPECT_NEAR(log.fixes[0].lon, -59.48225769 / 60, 1e-12);
  EXPECT_EQ(log.fixes[0].alt, 155.06);
  EXPECT_EQ(log.fixes[0].fix, 3);
  EXPECT_EQ(log.comments.front(), "Racelogic");
}

TEST(VboRealLogs, Vbox3iAndVboxSport) {
  auto big = read_vbo_file(VEXO_REALDATA_DIR "/vbo/Lumbrer_Example_File.VBO");
  ASSERT_TRUE(std::holds_alternative<VboLog>(big));
  const VboLog& log = std::get<VboLog>(big);
  EXPECT_EQ(log.channels.size(), 49u);
  EXPECT_EQ(log.time_rel.size(), 1833u);
  EXPECT_NEAR(log.time_abs[0], 14 * 3600 + 26 * 60 + 19.86, 1e-9);
  EXPECT_NEAR(log.time_rel.back(), 18.32, 1e-6);  // 142638.18 − 142619.86
  EXPECT_EQ(log.fixes.size(), 1833u);
  EXPECT_NEAR(log.fixes[0].lat, 3141.68909263 / 60, 1e-12);
  // Latin-1 degree signs of the units are not UTF-8: they read as U+FFFD.
  bool replaced = false;
  for (const VboChannel& c : log.channels)
    replaced = replaced || c.unit.find("\xEF\xBF\xBD") != std::string::npos;
  EXPECT_TRUE(replaced);

  auto sport = read_vbo_file(VEXO_REALDATA_DIR "/vbo/b-stead_test.vbo");
  ASSERT_TRUE(std::holds_alternative<VboLog>(sport));
  const VboLog& s = std::get<VboLog>(sport);
  // "battery vo" is two words of the names line, one channel of the header and the rows.
  ASSERT_EQ(s.channels.size(), 14u);
  EXPECT_EQ(s.time_rel.size(), 10u);
  EXPECT_EQ(s.channels[9].values[0], 19.75);  // +1.97500E+01
  EXPECT_NEAR(s.time_rel[9], 0.45, 1e-9);
  const struct {
    const char* name;
    const char* unit;
    double first;
  } sport_columns[] = {{"temperatur", "degC", 19.75},
                       {"battery vo", "v", 3.904},
                       {"batt.flags", "", 459049.0},
                       {"batt.ai", "mA", -148.0},
                       {"batt.soc", "%", 77.0}};
  for (std::size_t k = 0; k < std::size(sport_columns); ++k) {
    const VboChannel& c = s.channels[9 + k];
    EXPECT_EQ(c.name, sport_columns[k].name) << k;
    EXPECT_EQ(c.label, sport_columns[k].name) << k;
    EXPECT_EQ(c.unit, sport_columns[k].unit) << k;
    EXPECT_EQ(c.values[9], sport_columns[k].first) << k;
  }
  // The Vbox3i log leaves a blank units line for a flag channel: the channels after it keep
  // their own units.
  const auto unit_of = [&](std::string_view name) {
    for (const VboChannel& c : log.channels)
      if (c.name == name) return c.unit;
    return std::string("missing");
  };
  EXPECT_EQ(unit_of("Veh_VoG_QF"), "");
  EXPECT_EQ(unit_of("AvgWhl_V"), "kph");
  EXPECT_EQ(unit_of("LongAccOG"), "m/s^2");
  EXPECT_EQ(unit_of("Temp"), "\xEF\xBF\xBD\x43");  // U+FFFD, then C
  EXPECT_EQ(unit_of("Z_Accel"), "g");

  auto missing = read_vbo_file("/nonexistent/log.vbo");
  ASSERT_TRUE(std::holds_alternative<VboError>(missing));
  EXPECT_EQ(vbo_error_text(std::get<VboError>(missing)), "No such file or directory");
}

TEST(VboHostile, RowsTimesColumnsAreBoundedByTheFileSize) {
  // Many columns and many one-character rows: the values would dwarf the file.
  std::string text = "t\n[column names]\n";
  for (int i = 0; i < 20000; ++i) text += "c ";
  text += "\n[data]\n";
  for (int i = 0; i < 20000; ++i) text += "1\n";
  EXPECT_EQ(error_of(text), "the [data] section has more rows and columns than the file can hold");
}

}  // namespace
}  // namespace kelo::vbo

namespace kelo::vbo {
namespace {

TEST(VboNumbers, FastPathAgreesWithFromChars) {
  const char* tokens[] = {"+3119.37247163",
                          "-0000.03",
                          "000.153",
                          "1.97500E+01",
                          "-1.469363E-04",
                          ".5",
                          "5.",
                          "-0",
                          "123456789012345",
                          "1234567890123456789",
                          "0.000000000000000000000000123",
                          "1e22",
                          "1e23",
                          "9007199254740993",
                          "1e-22",
                          "2.2250738585072014e-308",
                          "1e400"};
  for (const char* t : tokens) {
    std::string_view s = t;
    if (s.front() == '+') s.remove_prefix(1);
    double want = NAN;
    std::from_chars(s.data(), s.data() + s.size(), want);
    if (std::string_view(t) == "1e400") want = INFINITY;
    EXPECT_EQ(parse_vbo_number(t), want) << t;
    EXPECT_EQ(std::signbit(parse_vbo_number(t)), std::signbit(want)) << t;
  }
  for (const char* bad :
       {"", "+", "-", ".", "e5", "1e", "1e+", "+-1", "1.2.3", "12a", "0x10", "1,5"}) {
    EXPECT_TRUE(std::isnan(parse_vbo_number(bad))) << bad;
  }
}

// Rows of ASCII logs are parsed where they stand; each cell must still be what the word on
// its own gives, whatever the word and whatever separates it.
TEST(VboRows, CellsAreTheirWordsParsedOnTheirOwn) {
  const char* const rows[] = {
      "1 2.5 -3e2 +4 .5",
      "  \t7\v8\f9\r10   11\t",
      "1.5x 12a 1e +-1 nan",
      "INF -inf 1234567890123456 0.000000000000000000000001 1e23",
      "-0 +.5 .5e 5. 1e+22",
      "0x10 1,5 --1 1e-400 1e400",
      "1 2",            // fewer words than columns: the others stay empty
      "1 2 3 4 5 6 7",  // more: the extra ones are dropped
  };
  std::string text = "[column names]\na b c d e\n[data]\n";
  for (const char* row : rows) text += std::string(row) + "\n";
  auto parsed = parse_vbo(text, "words.vbo");
  ASSERT_TRUE(std::holds_alternative<VboLog>(parsed));
  const VboLog& log = std::get<VboLog>(parsed);
  ASSERT_EQ(log.channels.size(), 5u);
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    std::vector<std::string> words;
    std::istringstream in(rows[r]);
    for (std::string w; in >> w;) words.push_back(w);
    for (std::size_t c = 0; c < 5; ++c) {
      const double want = c < words.size() ? parse_vbo_number(words[c]) : NAN;
      const double got = log.channels[c].values[r];
      EXPECT_TRUE(got == want || (std::isnan(got) && std::isnan(want)))
          << "row " << r << " column " << c << ": " << got << " for " << want;
      EXPECT_EQ(std::signbit(got), std::signbit(want)) << "row " << r << " column " << c;
    }
  }
}

TEST(VboRows, LargeLogsParseAlikeOnSeveralThreads) {
  // 5,000 rows × 50 columns: above the size that splits the rows among threads.
  std::string text = "t\n[column names]\n";
  for (int c = 0; c < 50; ++c) text += "c" + std::to_string(c) + " ";
  text += "\n[data]\n";
  for (int r = 0; r < 5000; ++r) {
    for (int c = 0; c < 50; ++c) text += std::to_string(r * 100 + c) + (c % 7 == 3 ? ".25 " : " ");
    if (r % 1000 == 0) text += "\n";  // blank lines among the rows
    text += "\n";
  }
  auto parsed = parse_vbo(text, "big.vbo");
  ASSERT_TRUE(std::holds_alternative<VboLog>(parsed));
  const VboLog& log = std::get<VboLog>(parsed);
  ASSERT_EQ(log.time_rel.size(), 5000u);  // blank lines are no rows
  for (int r = 0; r < 5000; r += 37) {
    for (int c = 0; c < 50; ++c) {
      ASSERT_EQ(log.channels[c].values[r], r * 100 + c + (c % 7 == 3 ? 0.25 : 0.0))
          << r << " " << c;
    }
  }
}

}  // namespace
}  // namespace kelo::vbo

namespace kelo::vbo {
namespace {

// A VBOX Sport log: a header line and a column name holding a space, and a units section with
// one line per logged channel, blank where the channel has no unit.
constexpr const char* kVboSportShape =
    "File created on 23/04/2018 at 09:20:26\r\n"
    "\r\n"
    "[header]\r\n"
    "satellites\r\ntime\r\nlatitude\r\nlongitude\r\nvelocity kmh\r\n"
    "temperatur\r\nbattery vo\r\nbatt.flags\r\nbatt.ai\r\nbatt.soc\r\n"
    "\r\n"
    "[channel units]\r\n"
    "degC\r\nv\r\n\r\nmA\r\n%\r\n"
    "\r\n"
    "[comments]\r\n"
    "VBSp V01.01\r\n"
    "\r\n"
    "[column names]\r\n"
    "sats time lat long velocity temperatur battery vo batt.flags batt.ai batt.soc\r\n"
    "[data]\r\n"
    "010 075141.65 +03089.45027 +00039.66772 003.580 +1.97500E+01 +3.90400E+00 +4.59049E+05 "
    "-1.48000E+02 +7.70000E+01\r\n"
    "010 075141.70 +03089.45025 +00039.66768 003.580 +1.98000E+01 +3.90000E+00 +4.59049E+05 "
    "-1.50000E+02 +7.60000E+01 \r\n";

TEST(VboSport, EachColumnKeepsItsNameValuesAndUnit) {
  const VboLog log = parse_ok(kVboSportShape);
  const struct {
    const char* name;
    const char* label;
    const char* unit;
    double first, second;
  } want[] = {
      {"sats", "satellites", "", 10, 10},
      {"time", "time", "s", 75141.65, 75141.70},
      {"lat", "latitude", "°", 3089.45027, 3089.45025},
      {"long", "longitude", "°", 39.66772, 39.66768},
      {"velocity", "velocity kmh", "km/h", 3.58, 3.58},
      {"temperatur", "temperatur", "degC", 19.75, 19.8},
      {"battery vo", "battery vo", "v", 3.904, 3.9},
      {"batt.flags", "batt.flags", "", 459049, 459049},
      {"batt.ai", "batt.ai", "mA", -148, -150},
      {"batt.soc", "batt.soc", "%", 77, 76},
  };
  ASSERT_EQ(log.channels.size(), std::size(want));
  for (std::size_t k = 0; k < std::size(want); ++k) {
    const VboChannel& c = log.channels[k];
    EXPECT_EQ(c.name, want[k].name) << k;
    EXPECT_EQ(c.label, want[k].label) << k;
    EXPECT_EQ(c.unit, want[k].unit) << k;
    ASSERT_EQ(c.values.size(), 2u) << k;
    EXPECT_DOUBLE_EQ(c.values[0], want[k].first) << k;
    EXPECT_DOUBLE_EQ(c.values[1], want[k].second) << k;
  }
  EXPECT_EQ(log.comments, std::vector<std::string>{"VBSp V01.01"});
  ASSERT_EQ(log.fixes.size(), 2u);
  EXPECT_NEAR(log.time_rel[1], 0.05, 1e-9);
}

// The names line is split at white space unless that disagrees in count with the rows and
// the header, line for line, shows which words make one name.
TEST(VboSport, HeaderLinesJoinNamesOnlyWhenTheyAccountForTheValues) {
  struct Case {
    const char* names;
    const char* header;  // lines, "|" between them; null: no header section
    std::vector<std::string> want;
  } cases[] = {
      {"a b c", "a|b|c", {"a", "b", "c"}},
      {"a b c d", "a|b c|d", {"a", "b c", "d"}},
      {"a B  c d", "a| b C |d", {"a", "B  c", "d"}},  // letter case, the space kept
      {"a b c d e", "a b|c d|e", {"a b", "c d", "e"}},
      {"a b c d", "a|b|c|d", {"a", "b", "c", "d"}},           // the header cannot tell
      {"a b c d", "x|a b|y", {"a", "b", "c", "d"}},           // a name of another column
      {"a b c d e", "a b|c|d|e", {"a", "b", "c", "d", "e"}},  // still one name too many
      {"a b", "a b c", {"a", "b"}},                           // fewer names than values
      {"a b c d", nullptr, {"a", "b", "c", "d"}},
      {"a b c", "a|b c", {"a", "b", "c"}},  // names agree with the rows
  };
  for (const Case& c : cases) {
    std::string text = "t\n";
    if (c.header != nullptr) {
      text += "[header]\n";
      for (const char* p = c.header; *p != '\0'; ++p) text += *p == '|' ? '\n' : *p;
      text += "\n";
    }
    text += std::string("[column names]\n") + c.names + "\n[data]\n1 2 3\n4 5\n";
    const VboLog log = parse_ok(text);
    std::vector<std::string> got;
    for (const VboChannel& ch : log.channels) got.push_back(ch.name);
    EXPECT_EQ(got, c.want) << c.names;
    // Whatever the names, column k holds value k of each row.
    for (std::size_t k = 0; k < got.size(); ++k) {
      const double v = log.channels[k].values[0];
      if (k < 3) {
        EXPECT_EQ(v, static_cast<double>(k + 1)) << c.names << " " << k;
      } else {
        EXPECT_TRUE(std::isnan(v)) << c.names << " " << k;
      }
    }
  }
}

TEST(VboSport, BlankUnitLinesCountOnlyInsideTheSection) {
  const auto units_of = [](const std::string& section) {
    const VboLog log =
        parse_ok("t\n[column names]\na b c d\n[channel units]\n" + section + "[data]\n1\n");
    std::vector<std::string> out;
    for (const VboChannel& c : log.channels) out.push_back(c.unit);
    return out;
  };
  using Units = std::vector<std::string>;
  EXPECT_EQ(units_of("x\n\ny\n"), (Units{"", "x", "", "y"}));
  EXPECT_EQ(units_of("x\n \t\r\n\ny\n\n\n"), (Units{"x", "", "", "y"}));
  EXPECT_EQ(units_of("\n\n"), (Units{"", "", "", ""}));  // only ending the section
  EXPECT_EQ(units_of("x\ny\n\n[comments]\nc\n\n"), (Units{"", "", "x", "y"}));
  // Blank lines elsewhere are still no lines: here no header line is lost.
  const VboLog log = parse_ok("t\n[header]\nh1\n\nh2\n[column names]\na b\n[data]\n1 2\n");
  EXPECT_EQ(log.channels[1].label, "h2");
}

}  // namespace
}  // namespace kelo::vbo

namespace kelo::vbo {
namespace {

// Times and fixes of a log large enough to be read in blocks on several threads: the day
// count runs on across the blocks, and every row gets its own fix.
TEST(VboRows, TimesAndFixesRunOnAcrossRowBlocks) {
  constexpr int kVboBlocksRows = 6000, kVboBlocksExtra = 40;
  std::string text = "t\n[column names]\nsats time lat long velocity";
  for (int c = 0; c < kVboBlocksExtra; ++c) text += " x" + std::to_string(c);
  text += "\n[data]\n";
  std::vector<double> want_abs;
  double day = 0.0;
  for (int r = 0; r < kVboBlocksRows; ++r) {
    // 23:59:00 onwards at 50 Hz: midnight comes at row 3000; every 997th row has no time.
    double s = 86340.0 + r * 0.02;
    if (s >= 86400.0 && day == 0.0) day = 86400.0;
    const double of_day = s - day;
    const int hh = static_cast<int>(of_day / 3600), mm = static_cast<int>(of_day / 60) % 60;
    const double ss = of_day - hh * 3600 - mm * 60;
    char time[32];
    std::snprintf(time, sizeof time, "%02d%02d%05.2f", hh, mm, ss);
    const bool no_time = r % 997 == 5;
    text += std::string(r % 2 ? "3 " : "9 ") + (no_time ? "x" : time) + " " +
            std::to_string(3000 + r) + " -120 " + std::to_string(r % 100);
    for (int c = 0; c < kVboBlocksExtra; ++c) text += " " + std::to_string(c);
    text += "\n";
    want_abs.push_back(no_time ? NAN : hh * 3600 + mm * 60 + std::stod(time + 4) + day);
  }
  const VboLog log = parse_ok(text);
  ASSERT_EQ(log.time_abs.size(), want_abs.size());
  ASSERT_EQ(log.fixes.size(), want_abs.size());
  for (std::size_t r = 0; r < want_abs.size(); ++r) {
    if (std::isnan(want_abs[r])) {
      EXPECT_TRUE(std::isnan(log.time_abs[r])) << r;
      EXPECT_TRUE(std::isnan(log.fixes[r].time)) << r;
    } else {
      ASSERT_NEAR(log.time_abs[r], want_abs[r], 1e-6) << r;
      ASSERT_NEAR(log.time_rel[r], want_abs[r] - want_abs[0], 1e-6) << r;
      ASSERT_EQ(log.fixes[r].time, log.time_rel[r]) << r;
    }
    ASSERT_EQ(log.fixes[r].lat, (3000.0 + r) / 60.0) << r;
    ASSERT_EQ(log.fixes[r].lon, 2.0) << r;
    ASSERT_EQ(log.fixes[r].fix, r % 2 ? 0 : 3) << r;
    ASSERT_DOUBLE_EQ(log.fixes[r].speed_2d, (r % 100) / 3.6) << r;
  }
  EXPECT_GT(log.time_abs.back(), 86400.0);  // the day was counted
}

}  // namespace
}  // namespace kelo::vbo
