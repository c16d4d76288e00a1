// One driver's OpenF1 answers made into a session: which rows each channel keeps, the time
// origin, the laps, the label and the failures; and the whole conversion against an
// independent decode in Python, on the service's real car-data answer.

#include "f1/openf1_session.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/samples_compare.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

// The session starts at 07:00, an hour after the first row of most bodies, so an origin taken from
// date_start instead of the rows would fail the epoch checks.
const Session kOf1sSession{.session_key = 9998,
                           .session_name = "Race",
                           .circuit_short_name = "Shanghai",
                           .date_start = "2025-03-23T07:00:00+00:00",
                           .year = 2025};
const Driver kOf1sDriver{.driver_number = 44,
                         .full_name = "Lewis HAMILTON",
                         .name_acronym = "HAM",
                         .team_name = "Ferrari"};

// 2025-03-23T06:00:00Z, the origin of most bodies below.
constexpr double kOf1sT0 = 1742709600.0;

// Runs the conversion on literal JSON bodies with the fixed session. An absent loc or laps stands
// for an answer that was not asked for, which differs from "[]", an answer without rows. Bodies
// are passed as views, so their strings must live through the call.
Result<DriverLoad> of1s_load(std::string_view car, std::optional<std::string_view> loc = {},
                             std::optional<std::string_view> laps = {},
                             const Driver& driver = kOf1sDriver) {
  return openf1_driver_load_from_bodies(kOf1sSession, driver, car, loc, laps);
}

// Points into ds.channels, so the result holds only while the dataset lives and its channel list
// is unchanged; nullptr when no channel has exactly this name.
const Channel* of1s_channel(const Dataset& ds, std::string_view name) {
  const auto i = find_channel_exact(ds, name);
  return i ? &ds.channels[*i] : nullptr;
}

// Keeps the dataset's order, so comparing the result checks the order of the channels as well as
// their presence.
std::vector<std::string> of1s_names(const Dataset& ds) {
  std::vector<std::string> names;
  for (const Channel& ch : ds.channels) names.push_back(ch.name);
  return names;
}

// Every rule of a channel's rows at once: a null field still gives the origin and feeds the
// other channels, an equal or earlier time is dropped only from the channels that kept a
// sample at that time or later, a date that does not parse drops its row everywhere.
TEST(OpenF1Conversion, EachChannelKeepsItsOwnRows) {
  // Speed shows the rules in turn: null at 0 s gives no sample, 100 at 0.25 s is kept, 101 at the
  // same time and 99 at 0.1 s are dropped, and 120.5 at 0.5 s is kept. The last row has no rpm key
  // at all, which counts like a null.
  const std::string car = R"([
    {"date": "2025-03-23T06:00:00Z", "speed": null, "throttle": 10, "brake": 0, "n_gear": 1,
     "rpm": 5000, "drs": 8},
    {"date": "2025-03-23T06:00:00.25Z", "speed": 100, "throttle": 20, "brake": null,
     "n_gear": 2, "rpm": 6000, "drs": 8},
    {"date": "2025-03-23T06:00:00.25Z", "speed": 101, "throttle": 21, "brake": 1, "n_gear": 2,
     "rpm": 6001, "drs": 8},
    {"date": "2025-03-23T06:00:00.1Z", "speed": 99, "throttle": 19, "brake": 2, "n_gear": 2,
     "rpm": 5999, "drs": 8},
    {"date": "not a date", "speed": 1, "throttle": 1, "brake": 1, "n_gear": 1, "rpm": 1,
     "drs": 1},
    {"date": "2025-03-23T06:00:00.5Z", "speed": 120.5, "throttle": 30, "brake": 3,
     "n_gear": 3, "drs": 10}
  ])";
  const auto load = of1s_load(car);
  ASSERT_TRUE(load.ok()) << load.error();
  const Dataset& ds = load->dataset;
  EXPECT_EQ(ds.epoch_utc, kOf1sT0);  // from the row whose speed is null
  EXPECT_EQ(of1s_names(ds),
            (std::vector<std::string>{"speed", "throttle", "brake", "n_gear", "rpm", "drs"}));
  // Times are seconds after the origin. The expected lists differ in length because each channel
  // skips its own missing fields: rpm ends at 0.25 s while drs runs to 0.5 s.
  const struct {
    const char* name;
    std::vector<double> times;
    std::vector<double> values;
    const char* unit;  // nullptr: no calibration
  } cases[] = {
      {"speed", {0.25, 0.5}, {100, 120.5}, "km/h"},
      {"throttle", {0, 0.25, 0.5}, {10, 20, 30}, "%"},
      // The row at 0.25 s without brake lets the next row of the same time feed it.
      {"brake", {0, 0.25, 0.5}, {0, 1, 3}, "%"},
      {"n_gear", {0, 0.25, 0.5}, {1, 2, 3}, nullptr},
      {"rpm", {0, 0.25}, {5000, 6000}, "tr/min"},
      {"drs", {0, 0.25, 0.5}, {8, 8, 10}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Channel* ch = of1s_channel(ds, c.name);
    ASSERT_NE(ch, nullptr);
    // Asserted before the time base is dereferenced below: these channels must carry their own
    // times, as ds.time holds only the two ends of the data.
    ASSERT_TRUE(ch->time);
    EXPECT_EQ(*ch->time, c.times);
    EXPECT_EQ(ch->values, c.values);
    // A unit comes with the factor 1 and offset 0, so the values stay as the service gave them;
    // gear and drs are plain codes and must have no calibration at all.
    if (c.unit) {
      EXPECT_EQ(ch->cal, (ChannelCal{1.0, 0.0, c.unit}));
    } else {
      EXPECT_FALSE(ch->cal);
    }
    EXPECT_FALSE(ch->formula);
    EXPECT_FALSE(ch->is_virtual);
  }
  // Channels that kept the same times hold one time base between them.
  EXPECT_TRUE(
      of1s_channel(ds, "throttle")->time.shares_storage_with(of1s_channel(ds, "drs")->time));
  // Brake took its 0.25 s sample from the third row and n_gear from the second, so sharing has to
  // follow equal times, not equal rows.
  EXPECT_TRUE(
      of1s_channel(ds, "brake")->time.shares_storage_with(of1s_channel(ds, "n_gear")->time));
  // The session's time base is just the first and last instant of the kept samples, not the union
  // of the row times: 0.25 s is absent from it.
  EXPECT_EQ(ds.time, (std::vector<double>{0.0, 0.5}));
  EXPECT_FALSE(ds.epoch_hint_utc);
  EXPECT_TRUE(ds.notes.empty());
  EXPECT_TRUE(load->laps.empty());
}

// The common case: every row feeds every channel of its answer, and those channels hold the
// answer's row times once.
TEST(OpenF1Conversion, ChannelsOfEveryRowShareTheRowTimes) {
  // The car rows begin one second after the first location row and end half a second after the
  // last one, so the origin and the end must come from different answers.
  const std::string car = R"([
    {"date": "2025-03-23T06:00:01Z", "speed": 1, "throttle": 2, "brake": 3, "n_gear": 4,
     "rpm": 5, "drs": 6},
    {"date": "2025-03-23T06:00:02Z", "speed": 7, "throttle": 8, "brake": 9, "n_gear": 10,
     "rpm": 11, "drs": 12}
  ])";
  const std::string loc = R"([
    {"date": "2025-03-23T06:00:00Z", "x": -1, "y": 2.5, "z": 3},
    {"date": "2025-03-23T06:00:01.5Z", "x": -2, "y": 3.5, "z": 4}
  ])";
  const auto load = of1s_load(car, loc);
  ASSERT_TRUE(load.ok()) << load.error();
  const Dataset& ds = load->dataset;
  EXPECT_EQ(ds.epoch_utc, kOf1sT0);  // the location rows start earlier
  // Six car channels come first, then three positions; the index loops below rely on that order.
  ASSERT_EQ(ds.channels.size(), 9u);
  EXPECT_EQ(ds.channels[6].name, "pos_x");
  EXPECT_EQ(ds.channels[6].values, (std::vector<double>{-1, -2}));
  EXPECT_FALSE(ds.channels[6].cal);
  // Both answers are timed from the common origin, so the car's first row sits at 1 s and not at
  // 0.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(*ds.channels[i].time, (std::vector<double>{1.0, 2.0}));
    EXPECT_TRUE(ds.channels[i].time.shares_storage_with(ds.channels[0].time));
  }
  // Position channels share a time base among themselves, compared with channel 6, as their row
  // times differ from the car's.
  for (std::size_t i = 6; i < 9; ++i) {
    EXPECT_EQ(*ds.channels[i].time, (std::vector<double>{0.0, 1.5}));
    EXPECT_TRUE(ds.channels[i].time.shares_storage_with(ds.channels[6].time));
  }
  EXPECT_EQ(ds.time, (std::vector<double>{0.0, 2.0}));
}

// A numeric offset is taken off before the origin is; digits below the microsecond are
// dropped, never rounded.
TEST(OpenF1Conversion, OffsetDatesAndSubMicrosecondDigits) {
  // All three rows fall within two seconds once their offsets are removed: 08:00:00 at +02:00 is
  // 06:00:00Z, and 01:30:02 at -04:30 is 06:00:02Z. Read without offsets, the third row would come
  // first in time and be dropped.
  const std::string car = R"([
    {"date": "2025-03-23T08:00:00.000000+02:00", "speed": 1},
    {"date": "2025-03-23T06:00:01.0000019Z", "speed": 2},
    {"date": "2025-03-23T01:30:02-04:30", "speed": 3}
  ])";
  const auto load = of1s_load(car);
  ASSERT_TRUE(load.ok()) << load.error();
  const Channel* speed = of1s_channel(load->dataset, "speed");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(load->dataset.epoch_utc, kOf1sT0);
  ASSERT_EQ(speed->time->size(), 3u);
  // Seconds since 1970 keep about a quarter of a microsecond: the dropped digit still shows.
  EXPECT_EQ((*speed->time)[1], 1742709601000001 / 1e6 - kOf1sT0);
  // Rounding .0000019 would give 2 µs, while dropping the digit gives 1 µs. Neighbouring doubles
  // near 1.74e9 are 2^-22 s apart, about 0.24 µs, so the two results cannot fall on the same
  // value.
  EXPECT_NE((*speed->time)[1], 1742709601000002 / 1e6 - kOf1sT0);
  EXPECT_EQ((*speed->time)[2], 2.0);
  // A field found in no row makes no channel, so the five other car fields leave no empty channel
  // behind.
  EXPECT_EQ(of1s_names(load->dataset), std::vector<std::string>{"speed"});
}

TEST(OpenF1Conversion, OneSampleSpansAMicrosecond) {
  const auto load = of1s_load(R"([{"date": "2025-03-23T06:00:00Z", "rpm": 4000}])");
  ASSERT_TRUE(load.ok()) << load.error();
  const Dataset& ds = load->dataset;
  ASSERT_EQ(ds.channels.size(), 1u);
  EXPECT_EQ(*ds.channels[0].time, std::vector<double>{0.0});
  // With one sample the first and last instants are equal; the end is moved to 1e-6 s so that the
  // time base still increases.
  EXPECT_EQ(ds.time, (std::vector<double>{0.0, 1e-6}));
}

TEST(OpenF1Conversion, EmptyOrUnaskedLocationGivesNoPositions) {
  // The drs value is 0, which is a sample like any other: the channel must exist, unlike one whose
  // field is null or missing.
  const std::string car = R"([{"date": "2025-03-23T06:00:00Z", "speed": 1, "drs": 0}])";
  // Runs the same car body with an empty location answer and with none; both must succeed without
  // position channels. The laps answer is empty too and gives an empty list, not an error.
  for (const std::optional<std::string_view> loc :
       {std::optional<std::string_view>("[]"), std::optional<std::string_view>()}) {
    const auto load = of1s_load(car, loc, "[]");
    ASSERT_TRUE(load.ok()) << load.error();
    EXPECT_EQ(of1s_names(load->dataset), (std::vector<std::string>{"speed", "drs"}));
    EXPECT_TRUE(load->laps.empty());
  }
}

TEST(OpenF1Conversion, LabelDetailsAndSource) {
  const std::string car = R"([{"date": "2025-03-23T06:00:00Z", "speed": 1}])";
  const auto load = of1s_load(car);
  ASSERT_TRUE(load.ok()) << load.error();
  EXPECT_EQ(load->label, "HAM — Shanghai 2025 Race");
  // The source joins the session key and the driver number, here 9998 and 44.
  EXPECT_EQ(load->dataset.source, "OpenF1:9998:44");
  // The details repeat the session's and driver's texts unchanged: the date keeps its +00:00
  // offset, and the car name is the team's.
  EXPECT_EQ(load->details, (FileMeta{.format_label = "OpenF1",
                                     .driver_name = "Lewis HAMILTON",
                                     .run_label = "Race",
                                     .track_name = "Shanghai",
                                     .car_name = "Ferrari",
                                     .date_text = "2025-03-23T07:00:00+00:00"}));

  // Only the acronym is cleared. The label must then fall back to the number, "#44", even though
  // the full name is still present.
  Driver unnamed = kOf1sDriver;
  unnamed.name_acronym.clear();
  const auto other = of1s_load(car, {}, {}, unnamed);
  ASSERT_TRUE(other.ok()) << other.error();
  EXPECT_EQ(other->label, "#44 — Shanghai 2025 Race");
}

TEST(OpenF1Conversion, Failures) {
  // Messages depend on the current language. English is set before the table is built because the
  // decoder texts stored in it are produced at that moment.
  ScopedLang lang(Lang::En);
  const std::string good = R"([{"date": "2025-03-23T06:00:00Z", "speed": 1}])";
  const std::string broken = R"([{"date": "2025-03-23T06:00:00Z", "speed": "fast"}])";
  // Takes the expected text from the decoder itself, so the cases check that the conversion passes
  // the decoder's message on unchanged rather than fixing its wording here.
  const auto unreadable = [](std::string_view body) {
    return decode_openf1_list<CarData>(body).error();
  };
  const std::string bad_lap_text = decode_openf1_list<LapRow>("[1]").error();
  const std::string bad_loc_text = decode_openf1_list<LocRow>(R"([{"x": 1}])").error();
  // Pins the start of the decoder's text, so that the comparison further down cannot succeed
  // between two empty messages.
  ASSERT_TRUE(bad_lap_text.starts_with("Unreadable OpenF1 response: ")) << bad_lap_text;
  // The car body is an owned string because one row copies a local; loc and laps may be views
  // since the rows give them string literals.
  const struct {
    const char* what;
    std::string car;
    std::optional<std::string_view> loc;
    std::optional<std::string_view> laps;
    std::string en;
    const char* fr;  // nullptr: the decoder's text, checked in English only
  } cases[] = {
      {"no row", "[]", std::nullopt, std::nullopt, "No time-stamped data for this driver.",
       "Aucune donnée horodatée pour ce pilote."},
      {"no date parses", R"([{"date": "23/03/2025", "speed": 1}])", "[]", std::nullopt,
       "No time-stamped data for this driver.", "Aucune donnée horodatée pour ce pilote."},
      // Dates give the origin, but no field was ever present.
      {"no field", R"([{"date": "2025-03-23T06:00:00Z", "speed": null}])",
       R"([{"date": "2025-03-23T06:00:00Z"}])", std::nullopt, "No usable channel for this driver.",
       "Aucun canal exploitable pour ce pilote."},
      {"car body", broken, std::nullopt, std::nullopt, unreadable(broken), nullptr},
      {"location body", good, R"([{"x": 1}])", std::nullopt, bad_loc_text, nullptr},
      // The laps are read last: their failure discards channels already made...
      {"laps body", good, std::nullopt, "[1]", bad_lap_text, nullptr},
      // ...and comes after the lack of any time stamp.
      {"no row, bad laps", "[]", std::nullopt, "[1]", "No time-stamped data for this driver.",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A previous case may have left the language at French, so it is set again for each one.
    lang.set(Lang::En);
    const auto en = of1s_load(c.car, c.loc, c.laps);
    ASSERT_FALSE(en.ok());
    EXPECT_EQ(en.error(), c.en);
    // The body is converted a second time after the switch, so the French text comes from a whole
    // run of its own.
    if (c.fr) {
      lang.set(Lang::Fr);
      const auto fr = of1s_load(c.car, c.loc, c.laps);
      ASSERT_FALSE(fr.ok());
      EXPECT_EQ(fr.error(), c.fr);
    }
  }
}

// Builds a row from its three optional fields in the order number, duration, start; the start is a
// date text that need not parse.
LapRow of1s_lap(std::optional<std::int64_t> number, std::optional<double> duration,
                std::optional<std::string> start) {
  return LapRow{number, duration, std::move(start)};
}

TEST(OpenF1BuildLaps, FromOfficialRows) {
  // Origin 06:00:00Z; the data end at 300 s.
  const struct {
    const char* what;
    // Rows are listed as the service might answer, in an order that need not be that of time.
    std::vector<LapRow> rows;
    // Expected laps give number, start and end, in seconds after the origin.
    std::vector<Lap> laps;
  } cases[] = {
      {"sorted by start, each to the next, the last to the data end",
       {of1s_lap(3, 90, "2025-03-23T06:03:20Z"), of1s_lap(1, 95, "2025-03-23T06:00:10Z"),
        of1s_lap(2, 92, "2025-03-23T06:01:50Z")},
       {{1, 10, 110, false}, {2, 110, 200, false}, {3, 200, 290, false}}},
      {"the last without a duration ends at the data end",
       {of1s_lap(1, 95, "2025-03-23T06:00:10Z"), of1s_lap(2, std::nullopt, "2025-03-23T06:01:50Z")},
       {{1, 10, 110, false}, {2, 110, 300, false}}},
      {"a duration past the data end is cut to it",
       {of1s_lap(7, 500, "2025-03-23T06:04:00Z")},
       {{7, 240, 300, false}}},
      {"a lap after the data end is dropped, the one before ends at the data end",
       {of1s_lap(1, 95, "2025-03-23T06:03:00Z"), of1s_lap(2, 95, "2025-03-23T06:06:00Z")},
       {{1, 180, 300, false}}},
      {"number 0, negative or absent becomes 1",
       {of1s_lap(0, 1, "2025-03-23T06:00:10Z"), of1s_lap(-4, 1, "2025-03-23T06:00:20Z"),
        of1s_lap(std::nullopt, 1, "2025-03-23T06:00:30Z")},
       {{1, 10, 20, false}, {1, 20, 30, false}, {1, 30, 31, false}}},
      {"no start, or one that does not parse, is dropped",
       {of1s_lap(1, 10, std::nullopt), of1s_lap(2, 10, "yesterday"),
        of1s_lap(3, 10, "2025-03-23T07:00:10+01:00")},
       {{3, 10, 20, false}}},
      {"a lap begun before the data starts at 0, one ended before is dropped",
       {of1s_lap(1, 30, "2025-03-23T05:59:00Z"), of1s_lap(2, 30, "2025-03-23T05:59:50Z"),
        of1s_lap(3, 30, "2025-03-23T06:00:20Z")},
       {{2, 0, 20, false}, {3, 20, 50, false}}},
      {"equal starts keep their order, the first one empty",
       {of1s_lap(5, 30, "2025-03-23T06:00:20Z"), of1s_lap(6, 30, "2025-03-23T06:00:20Z")},
       {{6, 20, 50, false}}},
  };
  // In the first case the starts fall at 10, 110 and 200 s. Lap 1 ends at 110, where the next
  // begins, although its duration of 95 s would end it at 105; only the last lap uses its
  // duration, 200 + 90 = 290. With equal starts at 20 s, lap 5 runs from 20 to 20 and is dropped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(build_openf1_laps(c.rows, kOf1sT0, 300.0), c.laps);
  }
}

TEST(OpenF1BuildLaps, ReadFromTheLapsAnswer) {
  // Two rows are enough to place the data end at 120 s, which closes the last lap.
  const std::string car = R"([{"date": "2025-03-23T06:00:00Z", "speed": 1},
                              {"date": "2025-03-23T06:02:00Z", "speed": 2}])";
  // One duration is null and the other key is missing; both must read as no duration. The extra
  // meeting_key must be ignored rather than refused.
  const std::string laps = R"([
    {"lap_number": 1, "lap_duration": null, "date_start": "2025-03-23T06:00:30Z"},
    {"lap_number": 2, "date_start": "2025-03-23T06:01:30Z", "meeting_key": 1255}
  ])";
  const auto load = of1s_load(car, std::nullopt, laps);
  ASSERT_TRUE(load.ok()) << load.error();
  // Lap 1 runs to the start of lap 2 at 90 s, and lap 2 to the data end.
  EXPECT_EQ(load->laps, (std::vector<Lap>{{1, 30, 90, false}, {2, 90, 120, false}}));
}

// [SECTION] Against an independent decode in Python

struct Of1sExpected {
  std::string error;  // "no_time", "no_channel" or empty
  double origin = 0.0;
  // Seconds after the origin, as compared with the second value of ds.time.
  double end = 0.0;
  // Kept beside the map because the map sorts its keys and would lose the order in which the
  // script printed the channels.
  std::vector<std::string> names;
  std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> channels;
  std::vector<Lap> laps;
};

// The arguments go through a shell, so callers must quote paths themselves. Standard error is
// merged into the output, which lets a failing test show the script's own message.
std::string of1s_run_python(const std::string& args) {
  const std::string cmd =
      "/usr/bin/python3 '" VEXO_SOURCE_DIR "/tests/f1/openf1_expected.py' " + args + " 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  // The returned text starts with a word the parser does not know, so the caller's assertion fails
  // and prints it.
  if (!p) return "popen failed";
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // A nonzero exit adds a line starting with "the", another unknown word: even complete-looking
  // output is then refused by of1s_parse_expected.
  if (::pclose(p) != 0) out += "\nthe script failed";
  return out;
}

// Reads what the script printed; a line it does not know ends the reading, and the test sees
// the whole output.
std::optional<Of1sExpected> of1s_parse_expected(const std::string& out) {
  Of1sExpected e;
  std::istringstream in(out);
  // Reads word by word: a keyword selects what follows, and a channel gives its name, a count n
  // and then n pairs of time and value.
  for (std::string word; in >> word;) {
    if (word == "error") {
      in >> e.error;
    } else if (word == "origin") {
      in >> e.origin;
    } else if (word == "end") {
      in >> e.end;
    } else if (word == "channel") {
      std::string name;
      std::size_t n = 0;
      in >> name >> n;
      // References into the map entry, so the pushes below fill the map directly.
      auto& [times, values] = e.channels[name];
      e.names.push_back(name);
      for (std::size_t i = 0; i < n; ++i) {
        // The numbers are taken as text and passed to strtod, which also reads forms such as nan
        // that a stream refuses for a double.
        std::string t, v;
        in >> t >> v;
        times.push_back(std::strtod(t.c_str(), nullptr));
        values.push_back(std::strtod(v.c_str(), nullptr));
      }
    } else if (word == "lap") {
      Lap lap;
      in >> lap.number >> lap.start >> lap.end;
      e.laps.push_back(lap);
    } else {
      return std::nullopt;
    }
    // Catches output cut short, for example a channel announcing 5 samples with only 3 printed.
    // Reaching the end on the final token sets only the end flag, which this test does not count
    // as a failure.
    if (!in) return std::nullopt;
  }
  return e;
}

// A file that cannot be opened reads as an empty string, which the real-data check below relies
// on.
std::string of1s_read_file(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void of1s_write_file(const std::filesystem::path& path, std::string_view text) {
  // The unnamed stream closes at the end of the statement, so the file is complete on disk before
  // the script opens it.
  std::ofstream(path, std::ios::binary) << text;
}

// Rows in the shapes the real answers take, with the cases the rules are about.
constexpr std::string_view kOf1sLocation = R"([
 {"date": "2025-03-23T06:09:11.900000+00:00", "session_key": 9998, "meeting_key": 1255,
  "driver_number": 1, "x": -1022, "y": 1534, "z": 120},
 {"date": "2025-03-23T08:09:12.1+02:00", "session_key": 9998, "x": -1020, "y": null, "z": 120},
 {"date": "2025-03-23T06:09:12.100000+00:00", "x": -1019, "y": 1540, "z": 121},
 {"date": "2025-03-23T06:09:12.000000+00:00", "x": -1018, "y": 1541, "z": 122},
 {"date": "garbage", "x": 0, "y": 0, "z": 0},
 {"date": "2025-03-23T06:09:12.5000009Z", "x": -1000.25, "y": 1600.75},
 {"date": "2025-03-23T06:09:30.000000+00:00", "x": -990, "y": 1610, "z": 123}
])";
// Lap 2 comes first to force a sort. Lap 1 starts at 12.6 s past 06:09 and ends at 18 s where lap
// 2 starts, not at 17.85 s as its duration says. The null number becomes 1, and the row without a
// start is dropped.
constexpr std::string_view kOf1sLaps = R"([
 {"lap_number": 2, "lap_duration": 6.5, "date_start": "2025-03-23T06:09:18.000000+00:00"},
 {"lap_number": 1, "lap_duration": 5.25, "date_start": "2025-03-23T06:09:12.600000+00:00"},
 {"lap_number": null, "lap_duration": null, "date_start": "2025-03-23T06:09:21.000000+00:00"},
 {"lap_number": 4, "lap_duration": 90.0, "date_start": "2025-03-23T06:12:00+00:00"},
 {"lap_number": 5, "date_start": null}
])";
constexpr std::string_view kOf1sEdgeCar = R"([
 {"date": "2025-03-23T06:00:00.5Z", "speed": null, "throttle": 0, "brake": 100, "n_gear": 3,
  "rpm": 9000, "drs": 8},
 {"date": "2025-03-23T06:00:00.7Z", "speed": 180, "throttle": 12.5, "brake": 0, "rpm": 9100,
  "drs": 8},
 {"date": "2025-03-23T06:00:00.7Z", "speed": 181, "throttle": 13, "n_gear": 4, "rpm": 9101},
 {"date": "2025-03-23T06:00:00.6Z", "speed": 179, "throttle": 11, "brake": 1, "n_gear": 4},
 {"date": "2025-03-23T06:00:01Z", "speed": 185, "throttle": 15, "brake": 0, "n_gear": 4,
  "rpm": 9500, "drs": 10}
])";

TEST(OpenF1Conversion, MatchesAnIndependentDecode) {
  // Removes its files when it goes out of scope, so it is declared before the cases and outlives
  // each run of the script.
  TempDir dir("of1s");
  const std::filesystem::path car_path = VEXO_REALDATA_DIR "/openf1/f1lab_car_data.json";
  of1s_write_file(dir / "location.json", kOf1sLocation);
  of1s_write_file(dir / "laps.json", kOf1sLaps);
  of1s_write_file(dir / "edge_car.json", kOf1sEdgeCar);
  const std::string real_car = of1s_read_file(car_path);
  // Stops here when the recorded answer is absent, instead of letting the script fail less
  // clearly.
  ASSERT_FALSE(real_car.empty()) << car_path;

  const struct {
    const char* what;
    std::filesystem::path car;
    std::optional<std::filesystem::path> loc;
    std::optional<std::filesystem::path> laps;
  } cases[] = {
      {"real car data with location and laps", car_path, dir / "location.json", dir / "laps.json"},
      {"edge rows, car data alone", dir / "edge_car.json", std::nullopt, std::nullopt},
      {"edge rows with location", dir / "edge_car.json", dir / "location.json", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Quotes a path for the shell, or gives "-" to tell the script that the answer was not asked
    // for.
    const auto arg = [](const std::optional<std::filesystem::path>& p) {
      return p ? "'" + p->string() + "'" : std::string("-");
    };
    const std::string out =
        of1s_run_python("'" + c.car.string() + "' " + arg(c.loc) + " " + arg(c.laps));
    const auto expected = of1s_parse_expected(out);
    ASSERT_TRUE(expected) << out;
    ASSERT_TRUE(expected->error.empty()) << out;

    const std::string car = of1s_read_file(c.car);
    // These strings own the text that the views passed to of1s_load point at, so they must stay
    // alive across the call.
    const std::optional<std::string> loc =
        c.loc ? std::optional(of1s_read_file(*c.loc)) : std::nullopt;
    const std::optional<std::string> laps =
        c.laps ? std::optional(of1s_read_file(*c.laps)) : std::nullopt;
    const auto load = of1s_load(car, loc ? std::optional<std::string_view>(*loc) : std::nullopt,
                                laps ? std::optional<std::string_view>(*laps) : std::nullopt);
    ASSERT_TRUE(load.ok()) << load.error();
    const Dataset& ds = load->dataset;

    EXPECT_EQ(ds.epoch_utc, expected->origin);
    EXPECT_EQ(of1s_names(ds), expected->names);
    ASSERT_EQ(ds.time.size(), 2u);
    EXPECT_NEAR(ds.time[1], expected->end, 1e-9);
    for (const Channel& ch : ds.channels) {
      SCOPED_TRACE(ch.name);
      // at() throws for a channel the script did not print; the comparison of names above has by
      // then reported the difference.
      const auto& [times, values] = expected->channels.at(ch.name);
      ASSERT_TRUE(ch.time);
      ASSERT_EQ(ch.time->size(), times.size());
      // Values must be equal to the last bit, as both sides read the same decimal text.
      EXPECT_EQ(ch.values, values);
      for (std::size_t i = 0; i < times.size(); ++i) {
        // The tolerance is far below the 0.24 µs between doubles of this size, so both sides must
        // round a stamp to seconds the same way before taking off the origin.
        EXPECT_NEAR((*ch.time)[i], times[i], 1e-9) << "sample " << i;
      }
    }
    // Sizes are asserted first because the loop indexes both lists.
    ASSERT_EQ(load->laps.size(), expected->laps.size());
    for (std::size_t i = 0; i < expected->laps.size(); ++i) {
      EXPECT_EQ(load->laps[i].number, expected->laps[i].number);
      EXPECT_NEAR(load->laps[i].start, expected->laps[i].start, 1e-9);
      EXPECT_NEAR(load->laps[i].end, expected->laps[i].end, 1e-9);
    }
  }
}

}  // namespace
}  // namespace vexo
