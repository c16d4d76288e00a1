// The GPS alignment window's rules without drawing: what it prefills for a session (the
// channel aliases in order, a file clock trusted only after 2000-01-01), what a new session
// forgets and keeps, how the typed start time reads, the median position, the bases a run
// may fall back on, the run's time span, the log's trimming, and what the jobs' answers do.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/shell_test_support.h"
#include "data/dataset.h"
#include "session/rtk/rtk_answers.h"
#include "session/rtk/rtk_run_rules.h"
#include "session/rtk/rtk_scripted_jobs.h"
#include "session/rtk/rtk_session_prep.h"
#include "session/rtk/rtk_start_time.h"
#include "session/rtk/rtk_window_state.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// A midnight, so a case can add plain seconds of the day: 50645.7 is 14 h, 4 min and 5.7 s, which
// must read as 14:04:05.
constexpr double kJune1st = 1717200000.0;  // 2024-06-01 00:00:00 UTC

// Every case starts from a fresh state, so each prefill comes from that case's dataset alone.
// Channels are looked up by alias, the date and time from the first clock that passes the year
// 2000 limit: the file's own, then the hint.
TEST(RtkPrepare, ChannelsByAliasAndTheClockTrustedAfter2000) {
  struct Case {
    const char* what;
    std::vector<std::string> channels;
    std::optional<double> epoch;
    std::optional<double> hint;
    const char* lat;
    const char* lon;
    const char* alt;
    StartTimeSource source;
    const char* date;
    const char* time;
  };
  // The first case lists fused_lat before gps_lat and still expects gps_lat, so the order of the
  // aliases decides, not that of the channels. In the second, 946684800 is the limit itself and
  // the comparison is strict, so the hint is used. In the third the hint, 900000000, falls in 1998
  // and is refused as well, which leaves no time at all.
  const Case cases[] = {
      {"file clock, fractions cut",
       {"fused_lat", "gps_lat", "GPS_Long", "fused_lon", "altitude"},
       kJune1st + 50645.7,
       std::nullopt,
       "gps_lat",
       "GPS_Long",
       "altitude",
       StartTimeSource::FileClock,
       "2024-06-01",
       "14:04:05"},
      {"a clock at 2000-01-01 exactly is not trusted",
       {"fused_lat", "fused_lon"},
       946684800.0,
       kJune1st + 54000.0,
       "fused_lat",
       "fused_lon",
       "",
       StartTimeSource::OffloadHint,
       "2024-06-01",
       "15:00:00"},
      {"no time, no alias",
       {"speed"},
       946684800.0,
       900000000.0,
       "",
       "",
       "",
       StartTimeSource::NoTime,
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset ds = testing::small_session(10, c.channels, c.what);
    ds.epoch_utc = c.epoch;
    ds.epoch_hint_utc = c.hint;
    RtkWindowState s;
    // Old texts that must not survive: when no clock is usable the fields have to come out empty,
    // not keep what an earlier session left there.
    s.date_text = "1999-01-01";
    s.time_text = "01:02:03";
    prepare_rtk_for_session(s, ds);
    EXPECT_EQ(s.lat_channel, c.lat);
    EXPECT_EQ(s.lon_channel, c.lon);
    EXPECT_EQ(s.alt_channel, c.alt);
    EXPECT_EQ(s.time_source, c.source);
    EXPECT_EQ(s.date_text, c.date);
    EXPECT_EQ(s.time_text, c.time);
  }
}

TEST(RtkPrepare, AnotherSessionForgetsTheSearchAndRunButKeepsTheOptions) {
  const Dataset first = testing::north_east_session();
  RtkWindowState s;
  prepare_rtk_for_session(s, first);
  s.bases = {testing::scripted_base("BRST00FRA", 12.0, true)};
  s.selected = 0;
  s.warnings = {"NOAA CORS : catalogue vide."};
  s.log = {"Base BRST00FRA (12,0 km)…"};
  s.result = rtk::RtkResult{};
  s.error = "échec";
  s.utc_offset_h = 2.0;
  s.smoothing_s = 300.0;
  s.absolute = false;
  s.lat_channel = "speed";  // the user's pick stands while the session does
  // Preparing again for the same session must change nothing, or the search results and the user's
  // channel pick would be lost.
  prepare_rtk_for_session(s, first);
  EXPECT_EQ(s.bases.size(), 1u);
  EXPECT_EQ(s.lat_channel, "speed");

  // Another source path makes it a new session. It has no speed channel, and the aliases are
  // looked up afresh, so the earlier pick gives way to gps_lat.
  prepare_rtk_for_session(s, testing::small_session(10, {"gps_lat"}, "/logs/other.vbo"));
  EXPECT_TRUE(s.bases.empty());
  EXPECT_FALSE(s.selected);
  EXPECT_TRUE(s.log.empty());
  EXPECT_FALSE(s.result);
  EXPECT_FALSE(s.error);
  EXPECT_EQ(s.lat_channel, "gps_lat");
  EXPECT_EQ(s.session_path, "/logs/other.vbo");
  EXPECT_EQ(s.utc_offset_h, 2.0);
  EXPECT_EQ(s.smoothing_s, 300.0);
  EXPECT_FALSE(s.absolute);
  EXPECT_EQ(s.warnings.size(), 1u);  // replaced only by the next catalogue
}

TEST(RtkStartTime, TypedFieldsReadWholeOrNotAtAll) {
  struct Case {
    const char* date;
    const char* time;
    double offset_h;
    std::optional<double> expected;
  };
  // The offset is subtracted to reach UTC: 14:00 at +2 h is 12:00, and -1.5 h adds 5400 s. Seconds
  // may be left out, but a trailing space, hour 24 or a day missing from the calendar refuses the
  // whole entry. 29 February passes because 2024 is a leap year.
  const Case cases[] = {
      {"2024-06-01", "14:00:00", 2.0, kJune1st + 12 * 3600},
      {"2024-06-01", "14:05", 0.0, kJune1st + 14 * 3600 + 300},
      {"2024-06-01", "14h05", 0.0, std::nullopt},
      {"2024-06-01", "24:00:00", 0.0, std::nullopt},
      {"2024-02-30", "10:00:00", 0.0, std::nullopt},
      {"2024-02-29", "00:00:01", -1.5, 1709164801.0 + 5400},
      {"2024-06-01 ", "10:00:00", 0.0, std::nullopt},
      {"", "10:00:00", 0.0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time);
    EXPECT_EQ(rtk_start_time(c.date, c.time, c.offset_h), c.expected);
  }
}

TEST(RtkRules, MedianNearbyBasesAndTheRunsTimeSpan) {
  Dataset ds = testing::small_session(4, {"gps_lat", "gps_lng", "zero"});
  // Sorted, these are 1, 2, 3, 4; with an even count the median is the element at index 4 / 2 = 2,
  // with no averaging.
  ds.channels[0].values = {4.0, 1.0, 3.0, 2.0};
  // Zeros of either sign and NaN do not count as positions, so 7.0 is the only value left.
  ds.channels[1].values = {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(), 7.0};
  ds.channels[2].values = {0.0, 0.0, 0.0, 0.0};
  EXPECT_EQ(channel_median(ds, "gps_lat"), 3.0);  // the upper middle value
  EXPECT_EQ(channel_median(ds, "gps_lng"), 7.0);
  EXPECT_FALSE(channel_median(ds, "zero"));
  // The name must match exactly, case included.
  EXPECT_FALSE(channel_median(ds, "GPS_LAT"));

  const std::vector<rtk::BaseStation> bases = {
      testing::scripted_base("CT01", 2.0, false), testing::scripted_base("BRST00FRA", 9.0, true),
      testing::scripted_base("abcd", 20.0, true, rtk::BaseNetwork::NoaaCors),
      testing::scripted_base("BRST00FRA", 30.0, true)};
  // CT01 drops out for want of an archive, and both BRST00FRA entries because they carry the
  // chosen base's id, even the one at another distance. The network plays no part.
  const std::vector<rtk::BaseStation> nearby = nearby_archive_bases(bases, bases[1]);
  ASSERT_EQ(nearby.size(), 1u);
  EXPECT_EQ(nearby[0].id, "abcd");

  RtkWindowState s;
  s.lat_channel = "gps_lat";
  s.smoothing_s = 60.0;
  s.absolute = false;
  // The latitude channel has no times of its own here, so the span is the session's: four samples
  // from 0 to 0.3 s.
  const rtk::RtkRequest shared = rtk_request_for(s, ds, kJune1st);
  EXPECT_EQ(shared.session_epoch, kJune1st);
  EXPECT_EQ(shared.t_first, 0.0);
  EXPECT_NEAR(shared.t_last, 0.3, 1e-12);
  EXPECT_EQ(shared.smoothing_s, 60.0);
  EXPECT_FALSE(shared.absolute);
  // With its own times the span is the smallest and largest finite value, not the first and last
  // sample: 2.0 is found although 5.0 comes before it.
  ds.channels[0].time = Samples{std::numeric_limits<double>::quiet_NaN(), 5.0, 2.0, 9.0};
  const rtk::RtkRequest own = rtk_request_for(s, ds, kJune1st);
  EXPECT_EQ(own.t_first, 2.0);
  EXPECT_EQ(own.t_last, 9.0);
  // Own times that are present but empty give a span of zero; the session's 0.3 s is not used
  // instead.
  ds.channels[0].time = Samples{};
  const rtk::RtkRequest none = rtk_request_for(s, ds, kJune1st);
  EXPECT_EQ(none.t_first, 0.0);
  EXPECT_EQ(none.t_last, 0.0);
}

TEST(RtkAnswers, TheLogLosesItsHundredOldestLinesAt201) {
  std::vector<std::string> log;
  for (int i = 0; i < 200; ++i) append_rtk_log(log, std::to_string(i));
  EXPECT_EQ(log.size(), 200u);
  append_rtk_log(log, "200");
  ASSERT_EQ(log.size(), 101u);
  EXPECT_EQ(log.front(), "100");
  EXPECT_EQ(log.back(), "200");
}

TEST(RtkAnswers, CatalogueAndRunMessagesReachTheState) {
  ScopedLang lang(Lang::Fr);
  const Dataset ds = testing::north_east_session();
  testing::ScriptedRtkJobs jobs;
  RtkWindowState s;
  // The starters keep a pointer to jobs, so jobs must outlive every start made through this state.
  s.jobs = jobs.starters();
  prepare_rtk_for_session(s, ds);
  s.date_text = "2024-06-01";
  s.time_text = "10:00";

  // Real-time-only bases leave nothing to choose; a failed search keeps the last table.
  start_rtk_search(s, {}, 45.0, 5.0, 7);
  // True means an answer is still awaited; once it arrives the call returns false and the receiver
  // is released.
  EXPECT_TRUE(collect_rtk_answers(s, 7));
  jobs.send_catalogue(rtk::BaseCatalogue{{testing::scripted_base("CT01", 2.0, false)}, {}});
  EXPECT_FALSE(collect_rtk_answers(s, 7));
  EXPECT_FALSE(s.catalogue_rx);
  EXPECT_FALSE(s.selected);
  const auto start = rtk_start_time(s.date_text, s.time_text, 0.0);
  // The start time is valid, so the missing base alone blocks the run.
  EXPECT_FALSE(rtk_run_enabled(s, ds, start));
  start_rtk_search(s, {}, 45.0, 5.0, 7);
  jobs.send_catalogue(Err("Aucun catalogue de bases accessible."));
  collect_rtk_answers(s, 7);
  EXPECT_EQ(s.error, "Aucun catalogue de bases accessible.");
  EXPECT_EQ(s.bases.size(), 1u);
  start_rtk_search(s, {}, 45.0, 5.0, 7);
  EXPECT_FALSE(s.error);
  jobs.send_catalogue(rtk::BaseCatalogue{
      {testing::scripted_base("CT01", 2.0, false), testing::scripted_base("BRST00FRA", 9.0, true)},
      {"Centipede : caster injoignable"}});
  collect_rtk_answers(s, 7);
  // CT01 is nearer but has no archive, so the choice falls on index 1.
  EXPECT_EQ(s.selected, 1u);
  EXPECT_EQ(s.warnings, std::vector<std::string>{"Centipede : caster injoignable"});
  ASSERT_TRUE(rtk_run_enabled(s, ds, start));

  // A failed run keeps its log; a worker gone without a word only ends the run.
  start_rtk_run(s, ds, *start, {}, 7);
  // A run in progress blocks a second one.
  EXPECT_FALSE(rtk_run_enabled(s, ds, start));
  jobs.send(rtk::RtkProgress{"Téléchargement des éphémérides 2024/153…"});
  jobs.send(rtk::RtkFailed{"Éphémérides broadcast indisponibles."});
  // One call takes both queued messages in order, and the failure ends the run.
  EXPECT_FALSE(collect_rtk_answers(s, 7));
  EXPECT_EQ(s.error, "Éphémérides broadcast indisponibles.");
  // The first line was written by the start itself, before any message, with the decimal comma of
  // French.
  EXPECT_EQ(s.log, (std::vector<std::string>{"Base BRST00FRA (9,0 km)…",
                                             "Téléchargement des éphémérides 2024/153…"}));
  start_rtk_run(s, ds, *start, {}, 7);
  EXPECT_FALSE(s.error);
  EXPECT_TRUE(collect_rtk_answers(s, 7));
  jobs.run_tx.reset();
  EXPECT_FALSE(collect_rtk_answers(s, 7));
  EXPECT_FALSE(s.run_rx);
  EXPECT_FALSE(s.result);

  start_rtk_run(s, ds, *start, {}, 7);
  rtk::RtkResult result;
  result.base_id = "BRST00FRA";
  jobs.send(rtk::RtkProgress{"Calcul SPP de la base (120 époques)…"});
  jobs.send(rtk::RtkDone{result});
  // Set by hand after the start, so the check below shows that the arriving result clears it and
  // can be written in its turn.
  s.applied = true;
  collect_rtk_answers(s, 7);
  ASSERT_TRUE(s.result);
  EXPECT_EQ(s.result->base_id, "BRST00FRA");
  EXPECT_FALSE(s.applied);
  EXPECT_EQ(s.log.back(), "Recalage terminé.");
  // The base, the progress and the closing line: each start empties the log of the run before.
  EXPECT_EQ(s.log.size(), 3u);
  EXPECT_EQ(s.run_epoch, *start);
}

// A result whose channels cannot be written shows its error once and is not tried again.
TEST(RtkAnswers, AResultIsWrittenAtMostOnce) {
  const Dataset ds = testing::north_east_session();
  RtkWindowState s;
  s.lat_channel = "gps_lat";
  s.lon_channel = "GPS_Long";
  rtk::RtkResult result;
  // One epoch in every series, so the missing longitude channel is what stops the write.
  result.times = result.east = result.north = result.up = {0.0};
  s.result = result;
  EXPECT_FALSE(apply_rtk_result(s, ds));
  EXPECT_EQ(s.error, "Canal GPS_Long introuvable.");
  // The result is given up even on failure; kept, it would be tried again and raise the same error
  // at each call.
  EXPECT_FALSE(s.result);
  EXPECT_TRUE(s.applied);
  // Cleared so that a second attempt would show up as a new error.
  s.error.reset();
  EXPECT_FALSE(apply_rtk_result(s, ds));
  EXPECT_FALSE(s.error);
}

}  // namespace
}  // namespace vexo
