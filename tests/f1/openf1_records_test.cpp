// The OpenF1 answers: what each record takes when a key is absent or null, the faults that
// make a whole answer unreadable and their texts in both languages, the streamed walk over a
// reused record, and the three recorded answers against Python's own decode.

#include "f1/openf1_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "f1/openf1_date.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// [SECTION] What decodes

TEST(OpenF1Records, EmptyArrayAndSurroundingWhiteSpaceGiveEmptyLists) {
  ScopedLang lang(Lang::En);
  // The second body puts blanks, tabs and line ends both around and inside the brackets.
  for (const std::string_view body : {"[]", " \t\r\n[ \n ] \r\n\t "}) {
    EXPECT_TRUE(decode_openf1_list<Meeting>(body)->empty()) << body;
    EXPECT_TRUE(decode_openf1_list<Session>(body)->empty()) << body;
    EXPECT_TRUE(decode_openf1_list<Driver>(body)->empty()) << body;
    EXPECT_TRUE(decode_openf1_list<CarData>(body)->empty()) << body;
    EXPECT_TRUE(decode_openf1_list<LocRow>(body)->empty()) << body;
    EXPECT_TRUE(decode_openf1_list<LapRow>(body)->empty()) << body;
  }
}

TEST(OpenF1Records, AbsentTextsAndYearTakeTheirEmptyValues) {
  // Only the key is present. The expected record leaves its other members at their defaults, so
  // the equality also checks that each absent text came out empty.
  auto meetings = decode_openf1_list<Meeting>(R"([{"meeting_key": 1254}])");
  ASSERT_TRUE(meetings.ok()) << meetings.error();
  EXPECT_EQ(*meetings, (std::vector<Meeting>{{.meeting_key = 1254}}));

  // The year is absent here and takes its default; a year given as null is a fault instead, as
  // WrongKindsNullsAndMissingKeysFail shows.
  auto sessions = decode_openf1_list<Session>(R"([{"session_key": 9998, "session_name": "Race"}])");
  ASSERT_TRUE(sessions.ok()) << sessions.error();
  EXPECT_EQ(*sessions, (std::vector<Session>{{.session_key = 9998, .session_name = "Race"}}));

  auto drivers = decode_openf1_list<Driver>(R"([{"driver_number": 1, "team_colour": "3671C6"}])");
  ASSERT_TRUE(drivers.ok()) << drivers.error();
  EXPECT_EQ(*drivers, (std::vector<Driver>{{.driver_number = 1, .team_colour = "3671C6"}}));
}

TEST(OpenF1Records, AbsentOrNullOptionalsHaveNoValueAndKeepTheOthers) {
  auto rows = decode_openf1_list<CarData>(R"([
    {"date": "2025-03-23T06:09:12.528000+00:00", "speed": null, "rpm": 10500, "n_gear": 7},
    {"date": "2025-03-23T06:09:12.888000+00:00", "throttle": 99.5, "brake": 0, "drs": 12}
  ])");
  ASSERT_TRUE(rows.ok()) << rows.error();
  ASSERT_EQ(rows->size(), 2u);
  // Speed is null while throttle, brake and drs are absent, and the two cases must end the same,
  // without a value. The keys of the answer come in another order than the members, since they are
  // matched by name.
  EXPECT_EQ((*rows)[0],
            (CarData{.date = "2025-03-23T06:09:12.528000+00:00", .n_gear = 7.0, .rpm = 10500.0}));
  // A brake of 0 is a measured value and must stay distinct from a brake that is not there.
  EXPECT_EQ((*rows)[1], (CarData{.date = "2025-03-23T06:09:12.888000+00:00",
                                 .throttle = 99.5,
                                 .brake = 0.0,
                                 .drs = 12.0}));

  // The date is kept as plain text and not parsed at this stage, so "d" is accepted. The exponent
  // form -1.5e3 reads as -1500.
  auto locations = decode_openf1_list<LocRow>(R"([{"date": "d", "x": -1.5e3, "z": null}])");
  ASSERT_TRUE(locations.ok()) << locations.error();
  EXPECT_EQ(*locations, (std::vector<LocRow>{{.date = "d", .x = -1500.0}}));

  // Every field of a lap may be missing, so even {} is a valid row and equals one whose keys are
  // all null. The whole number 90 is accepted for the duration and becomes 90.0.
  auto laps = decode_openf1_list<LapRow>(R"([
    {},
    {"lap_number": 3, "lap_duration": 90, "date_start": "2025-03-23T07:03:00.1+00:00"},
    {"lap_number": null, "lap_duration": null, "date_start": null}
  ])");
  ASSERT_TRUE(laps.ok()) << laps.error();
  EXPECT_EQ(
      *laps,
      (std::vector<LapRow>{
          {},
          {.lap_number = 3, .lap_duration = 90.0, .date_start = "2025-03-23T07:03:00.1+00:00"},
          {},
      }));
}

TEST(OpenF1Records, UnknownKeysOfAnyKindAreSkipped) {
  // Keys differing only in case are other keys: they are skipped, the field stays absent.
  auto drivers = decode_openf1_list<Driver>(R"([{
    "broadcast_name": "M VERSTAPPEN", "headshot_url": null, "meeting": {"key": [1, {"a": []}]},
    "driver_number": 1, "Name_Acronym": "XXX", "country_code": [], "flags": [true, false, -0.5e-3],
    "name_acronym": "VER", "full_name": "Max \u0056ERSTAPPEN \u00e9\ud83c\udfc1"
  }])");
  ASSERT_TRUE(drivers.ok()) << drivers.error();
  EXPECT_EQ(*drivers, (std::vector<Driver>{{.driver_number = 1,
                                            .full_name = "Max VERSTAPPEN é\U0001F3C1",
                                            .name_acronym = "VER"}}));
}

TEST(OpenF1Records, IntegersCoverTheSigned64BitRangeAndListsKeepTheirOrder) {
  auto drivers = decode_openf1_list<Driver>(
      R"([{"driver_number": 9223372036854775807}, {"driver_number": -9223372036854775808},
          {"driver_number": 0}, {"driver_number": 44}])");
  ASSERT_TRUE(drivers.ok()) << drivers.error();
  ASSERT_EQ(drivers->size(), 4u);
  // 9223372036854775807 is 2^63 - 1, which a double would round up to 2^63, so this holds only if
  // integers are read without passing through floating point.
  EXPECT_EQ((*drivers)[0].driver_number, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ((*drivers)[1].driver_number, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ((*drivers)[2].driver_number, 0);
  EXPECT_EQ((*drivers)[3].driver_number, 44);
}

// An element written as an array gives its values in the declared order of the fields.
TEST(OpenF1Records, ElementWrittenAsAnArrayTakesTheFieldsInOrder) {
  // Values are matched by position here, so the order in which the members are declared is part of
  // the behaviour: moving one would change the result. Four values are enough, and the members
  // after them keep their defaults.
  auto sessions = decode_openf1_list<Session>(R"([[9998, "Race", "Race", "Shanghai"]])");
  ASSERT_TRUE(sessions.ok()) << sessions.error();
  EXPECT_EQ(*sessions, (std::vector<Session>{{.session_key = 9998,
                                              .session_name = "Race",
                                              .session_type = "Race",
                                              .circuit_short_name = "Shanghai"}}));
}

// [SECTION] What makes an answer unreadable

struct OpenF1FaultCase {
  // The answer exactly as received; its spaces and line ends count towards the expected line and
  // column.
  const char* body;
  const char* fault;  // the reader's description, inside the unreadable-answer text
};

// Decodes each body as T and compares the complete error text, position included. T must be named
// by the caller, as the cases do not reveal it. A body that decodes by mistake ends this helper
// through ASSERT_FALSE, leaving its remaining cases unchecked, while the calling test goes on.
template <class T>
void openf1_expect_faults(std::initializer_list<OpenF1FaultCase> cases) {
  // The prefix compared below is the English one.
  ScopedLang lang(Lang::En);
  for (const auto& c : cases) {
    auto list = decode_openf1_list<T>(c.body);
    ASSERT_FALSE(list.ok()) << c.body;
    EXPECT_EQ(list.error(), std::string("Unreadable OpenF1 response: ") + c.fault) << c.body;
  }
}

TEST(OpenF1Records, AnswerThatIsNoArrayOrHasMoreAfterItFails) {
  // Lines count from 1, and a column is the number of characters reached on that line. The map is
  // refused before its brace is consumed, hence column 0, whereas the trailing comma is noticed at
  // the closing bracket, the 21st character.
  openf1_expect_faults<Meeting>({
      {R"({"detail": "Not found"})", "invalid type: map, expected a sequence at line 1 column 0"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[] []", "trailing characters at line 1 column 4"},
      {"[]\n,", "trailing characters at line 2 column 1"},
      {R"([{"meeting_key": 1},])", "trailing comma at line 1 column 21"},
      {R"([{"meeting_key": 1})", "EOF while parsing a list at line 1 column 19"},
      {"<html>", "expected value at line 1 column 1"},
  });
}

TEST(OpenF1Records, ElementThatIsNoObjectNamesTheRecord) {
  // A value of the wrong kind is reported where it ends: in ["x"] the closing quote is the fourth
  // character.
  openf1_expect_faults<Meeting>(
      {{R"(["x"])", "invalid type: string \"x\", expected struct Meeting at line 1 column 4"}});
  openf1_expect_faults<Session>(
      {{"[1]", "invalid type: integer `1`, expected struct Session at line 1 column 2"}});
  openf1_expect_faults<Driver>(
      {{"[true]", "invalid type: boolean `true`, expected struct Driver at line 1 column 5"}});
  openf1_expect_faults<CarData>(
      {{"[null]", "invalid type: null, expected struct CarData at line 1 column 5"}});
  // A good first element does not save the list. The text 2.5 fills columns 17 to 19, so the fault
  // is placed at 19.
  openf1_expect_faults<LocRow>(
      {{"[{\"date\": \"d\"}, 2.5]",
        "invalid type: floating point `2.5`, expected struct LocRow at line 1 column 19"}});
  openf1_expect_faults<LapRow>(
      {{"[\"\"]", "invalid type: string \"\", expected struct LapRow at line 1 column 3"}});
}

TEST(OpenF1Records, WrongKindsNullsAndMissingKeysFail) {
  // A text may be absent but not null. A missing key is only known once the object closes, so it
  // is reported at the brace: column 42 in the second case. Keys are compared with their case, so
  // "Meeting_Key" does not supply the required one.
  openf1_expect_faults<Meeting>({
      {R"([{"meeting_key": 1, "meeting_name": null}])",
       "invalid type: null, expected a string at line 1 column 40"},
      {R"([{"meeting_name": "Australian Grand Prix"}])",
       "missing field `meeting_key` at line 1 column 42"},
      {R"([{"Meeting_Key": 1}])", "missing field `meeting_key` at line 1 column 19"},
      {R"([{"meeting_key": 1, "date_start": 20250314}])",
       "invalid type: integer `20250314`, expected a string at line 1 column 42"},
  });
  // The year follows the same rule as the texts: leaving it out is fine, null is not, and digits
  // inside quotes are not converted.
  openf1_expect_faults<Session>({
      {R"([{"session_key": 9998, "year": null}])",
       "invalid type: null, expected i64 at line 1 column 35"},
      {R"([{"session_key": 9998, "year": "2025"}])",
       "invalid type: string \"2025\", expected i64 at line 1 column 37"},
  });
  // A fraction or an exponent makes a number floating point even when its value is whole, so 44.0
  // and 44e0 are both refused and both shown as 44.0. The integer one above the signed 64-bit
  // maximum is of the right kind but out of range, hence "invalid value" and not "invalid type".
  openf1_expect_faults<Driver>({
      {R"([{"driver_number": "44"}])",
       "invalid type: string \"44\", expected i64 at line 1 column 23"},
      {R"([{"driver_number": 44.0}])",
       "invalid type: floating point `44.0`, expected i64 at line 1 column 23"},
      {R"([{"driver_number": 44e0}])",
       "invalid type: floating point `44.0`, expected i64 at line 1 column 23"},
      {R"([{"driver_number": 9223372036854775808}])",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 38"},
      {R"([{"driver_number": null}])", "invalid type: null, expected i64 at line 1 column 23"},
  });
  // Only the date is required, and it must be a text. In the last case the broken array belongs to
  // a key that is skipped, yet it still spoils the answer: a skipped value must be valid JSON too.
  openf1_expect_faults<CarData>({
      {R"([{"date": "d", "speed": "312"}])",
       "invalid type: string \"312\", expected f64 at line 1 column 29"},
      {R"([{"date": null}])", "invalid type: null, expected a string at line 1 column 14"},
      {R"([{"speed": 312}])", "missing field `date` at line 1 column 15"},
      {R"([{"date": "d", "speed": 1}, {"date": "e", "session_key": [1,}])",
       "expected value at line 1 column 61"},
  });
  // Being optional allows null or absence, not another kind: 2.5 is refused as a lap number, never
  // cut to 2.
  openf1_expect_faults<LapRow>({
      {R"([{"lap_number": 2.5}])",
       "invalid type: floating point `2.5`, expected i64 at line 1 column 19"},
      {R"([{"date_start": 1}])",
       "invalid type: integer `1`, expected a string at line 1 column 17"},
  });
}

TEST(OpenF1Records, FieldGivenTwiceFailsNamingIt) {
  openf1_expect_faults<CarData>({
      {R"([{"date": "2025-03-23T06:09:12.528000+00:00", "speed": 1,
            "date": "2025-03-23T06:09:12.888000+00:00"}])",
       "duplicate field `date` at line 2 column 19"},
      // Twice null is still twice.
      {R"([{"date": "d", "speed": null, "speed": null}])",
       "duplicate field `speed` at line 1 column 38"},
  });
}

TEST(OpenF1Records, UnreadableTextFollowsTheLanguageInForce) {
  const std::string_view body = R"([{"driver_number": "44"}])";
  ScopedLang lang(Lang::Fr);
  // Only the prefix is translated, with the French space before the colon; the reader's
  // description stays in English.
  EXPECT_EQ(decode_openf1_list<Driver>(body).error(),
            "Réponse OpenF1 illisible : invalid type: string \"44\", expected i64 at line 1 "
            "column 23");
  // The same body is decoded again after each switch, which shows that the language is looked up
  // when the error is produced and not remembered from an earlier one.
  lang.set(Lang::En);
  EXPECT_EQ(decode_openf1_list<Driver>(body).error(),
            "Unreadable OpenF1 response: invalid type: string \"44\", expected i64 at line 1 "
            "column 23");
  lang.set(Lang::Fr);
  // The streamed walk shares the wording. The callback can stay empty, as the body is refused
  // before there is a row to hand over.
  EXPECT_EQ(for_each_openf1_row<LocRow>("{}", [](const LocRow&) {}).error(),
            "Réponse OpenF1 illisible : invalid type: map, expected a sequence at line 1 column 0");
}

// [SECTION] The streamed walk

TEST(OpenF1Records, StreamedRowsForgetTheFieldsOfThePreviousRow) {
  // The record is reused: a value of one row must never show through in the next.
  const std::string_view body = R"([
    {"date": "2025-03-23T06:09:12.528000+00:00", "speed": 280, "rpm": 11000, "drs": 8},
    {"date": "a", "rpm": null},
    {"date": "", "brake": 100}
  ])";
  std::vector<CarData> seen;
  // The callback gets a reference to the one reused record, so a row that is to be kept must be
  // copied, as push_back does here.
  auto status =
      for_each_openf1_row<CarData>(body, [&](const CarData& row) { seen.push_back(row); });
  ASSERT_TRUE(status.ok()) << status.error();
  // The second row must have lost the speed and drs of the first, whose keys it lacks, and the rpm
  // it gives as null. In the third, an empty date is still a date that was given, so the row is
  // valid.
  EXPECT_EQ(
      seen,
      (std::vector<CarData>{
          {.date = "2025-03-23T06:09:12.528000+00:00", .speed = 280.0, .drs = 8.0, .rpm = 11000.0},
          {.date = "a"},
          {.date = "", .brake = 100.0},
      }));
  // Both ways of reading must agree on the same body.
  EXPECT_EQ(seen, *decode_openf1_list<CarData>(body));

  std::vector<LocRow> locations;
  status = for_each_openf1_row<LocRow>(R"([{"date": "a", "x": 1, "y": 2, "z": 3}, {"date": "b"}])",
                                       [&](const LocRow& row) { locations.push_back(row); });
  ASSERT_TRUE(status.ok()) << status.error();
  // The second row lacks all three coordinates, so any value left from 1, 2 and 3 would show up
  // here.
  EXPECT_EQ(locations,
            (std::vector<LocRow>{{.date = "a", .x = 1.0, .y = 2.0, .z = 3.0}, {.date = "b"}}));
}

TEST(OpenF1Records, StreamedWalkStopsAtTheFirstFaultAfterTheGoodRows) {
  ScopedLang lang(Lang::En);
  std::vector<std::string> dates;
  // Rows are handed over as they are read, before the rest of the body has been checked. A caller
  // may thus have taken rows from an answer that is refused in the end, and has to look at the
  // status before relying on them.
  auto status = for_each_openf1_row<CarData>(
      R"([{"date": "a"}, {"date": "b"}, {"date": "c", "date": "c"}, {"date": "d"}])",
      [&](const CarData& row) { dates.push_back(row.date); });
  ASSERT_FALSE(status.ok());
  // Column 52 is the colon after the second "date" of the third element.
  EXPECT_EQ(status.error(),
            "Unreadable OpenF1 response: duplicate field `date` at line 1 column 52");
  // The faulty element itself is never handed over, half read.
  EXPECT_EQ(dates, (std::vector<std::string>{"a", "b"}));
}

// [SECTION] Recorded answers, against Python's json module and datetime

std::string openf1_file_text(const std::string& path) {
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
  // text, which the decoder refuses, so the test then fails at its ok() check.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The reference script's lines for one answer, split into their tab-separated cells.
std::vector<std::vector<std::string>> openf1_python_rows(const char* kind,
                                                         const std::string& path) {
  // Both paths stand in single quotes so that the shell keeps a path with spaces in one piece.
  const std::string cmd =
      std::string("/usr/bin/python3 '" VEXO_SOURCE_DIR "/tests/f1/openf1_reference.py' ") + kind +
      " '" + path + "'";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return {};
  char buf[4096];
  // The output is gathered in blocks until a read returns nothing, and is split into lines only
  // afterwards.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // A script that ends with an error gives no rows at all, even if it had printed some, so the
  // callers stop at their expected row count.
  if (::pclose(p) != 0) return {};
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    // An empty cell between two tabs is kept, but one after the last tab is not returned by
    // getline; the callers check the number of cells before they index them.
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// A cell that does not begin with a number makes stoll throw, so it cannot pass for a zero.
std::int64_t openf1_integer_cell(const std::string& cell) {
  return std::stoll(cell);
}

// Python's repr of a float reads back as exactly that float.
std::optional<double> openf1_number_cell(const std::string& cell) {
  // A lone dash is how the script's output marks a missing value, and it becomes an optional
  // without one, ready to compare with the record's field.
  if (cell == "-") return std::nullopt;
  return std::strtod(cell.c_str(), nullptr);
}

const std::string kOpenF1Dir = VEXO_REALDATA_DIR "/openf1/";

TEST(OpenF1Records, RecordedMeetingsMatchPython) {
  const std::string path = kOpenF1Dir + "f1lab_meetings.json";
  const auto want = openf1_python_rows("meetings", path);
  // The fixed count catches a script that did not run: its empty result must not be mistaken for
  // an answer without rows.
  ASSERT_EQ(want.size(), 2u);
  auto got = decode_openf1_list<Meeting>(openf1_file_text(path));
  ASSERT_TRUE(got.ok()) << got.error();
  ASSERT_EQ(got->size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Meeting& m = (*got)[i];
    const auto& w = want[i];
    // Asserted before the cells are indexed. Five cells are fields of the record, and the sixth is
    // the start date in microseconds as Python computes it.
    ASSERT_EQ(w.size(), 6u);
    EXPECT_EQ(m.meeting_key, openf1_integer_cell(w[0]));
    EXPECT_EQ(m.meeting_name, w[1]);
    EXPECT_EQ(m.circuit_short_name, w[2]);
    EXPECT_EQ(m.country_name, w[3]);
    EXPECT_EQ(m.date_start, w[4]);
    // The parser returns an optional, so a date it refuses differs from every number and fails
    // here.
    EXPECT_EQ(parse_rfc3339_micros(m.date_start), openf1_integer_cell(w[5]));
  }
  EXPECT_EQ((*got)[1].meeting_name, "Chinese Grand Prix");
}

TEST(OpenF1Records, RecordedSessionsMatchPython) {
  const std::string path = kOpenF1Dir + "f1lab_sessions.json";
  const auto want = openf1_python_rows("sessions", path);
  ASSERT_EQ(want.size(), 10u);
  auto got = decode_openf1_list<Session>(openf1_file_text(path));
  ASSERT_TRUE(got.ok()) << got.error();
  ASSERT_EQ(got->size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Session& s = (*got)[i];
    const auto& w = want[i];
    // The date takes two cells, its text in w[5] and its microseconds in w[6], which moves the
    // year to w[7].
    ASSERT_EQ(w.size(), 8u);
    EXPECT_EQ(s.session_key, openf1_integer_cell(w[0]));
    EXPECT_EQ(s.session_name, w[1]);
    EXPECT_EQ(s.session_type, w[2]);
    EXPECT_EQ(s.circuit_short_name, w[3]);
    EXPECT_EQ(s.country_name, w[4]);
    EXPECT_EQ(s.date_start, w[5]);
    EXPECT_EQ(parse_rfc3339_micros(s.date_start), openf1_integer_cell(w[6]));
    EXPECT_EQ(s.year, openf1_integer_cell(w[7]));
  }
  // The list keeps the order of the file, so the last element is the session with key 9998.
  EXPECT_EQ(got->back().session_key, 9998);
}

TEST(OpenF1Records, RecordedCarDataMatchesPythonListedAndStreamed) {
  const std::string path = kOpenF1Dir + "f1lab_car_data.json";
  const auto want = openf1_python_rows("car_data", path);
  // As with the meetings, a failed script would give no rows and stop the test here.
  ASSERT_EQ(want.size(), 40u);
  const std::string body = openf1_file_text(path);
  auto got = decode_openf1_list<CarData>(body);
  ASSERT_TRUE(got.ok()) << got.error();
  ASSERT_EQ(got->size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const CarData& c = (*got)[i];
    const auto& w = want[i];
    ASSERT_EQ(w.size(), 8u);
    EXPECT_EQ(c.date, w[0]);
    EXPECT_EQ(parse_rfc3339_micros(c.date), openf1_integer_cell(w[1])) << c.date;
    // Optionals are compared on both sides: two missing values are equal, while a missing value
    // and a zero are not.
    EXPECT_EQ(c.speed, openf1_number_cell(w[2]));
    EXPECT_EQ(c.throttle, openf1_number_cell(w[3]));
    EXPECT_EQ(c.brake, openf1_number_cell(w[4]));
    EXPECT_EQ(c.drs, openf1_number_cell(w[5]));
    EXPECT_EQ(c.n_gear, openf1_number_cell(w[6]));
    EXPECT_EQ(c.rpm, openf1_number_cell(w[7]));
  }
  std::vector<CarData> streamed;
  auto status =
      for_each_openf1_row<CarData>(body, [&](const CarData& c) { streamed.push_back(c); });
  ASSERT_TRUE(status.ok()) << status.error();
  // The list has just been checked against Python, so equality with it covers the streamed rows
  // without going through the cells again.
  EXPECT_EQ(streamed, *got);
}

}  // namespace
}  // namespace vexo
