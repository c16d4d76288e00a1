/*
 * Checks the conversions between a session's own time, the time inside a video and the joined axis
 * on which several laps follow one another. Table cases cover missing epochs and sessions too
 * short to have a span. The lap tests share one pair of joined laps, convert in both directions
 * and end with a round trip along the whole axis.
 */
#include "video_model/video_clocks.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace vexo {
namespace {

Dataset clock_session(std::vector<double> times, std::optional<double> epoch) {
  Dataset ds;
  ds.time = to_samples(times);
  ds.epoch_utc = epoch;
  return ds;
}

// The gap is session epoch minus video epoch: 3 + (1000 - 1010) + 0.5 = -6.5. If either epoch is
// missing the gap counts as zero, and the offset alone shifts the time.
TEST(VideoClocks, VideoTimeIsSessionTimePlusEpochGapPlusOffset) {
  struct Case {
    const char* why;
    std::optional<double> session_epoch;
    std::optional<double> video_epoch;
    double offset_s;
    double session_t;
    double video_t;
  } cases[] = {
      {"both epochs", 1000.0, 1010.0, 0.5, 3.0, -6.5},
      {"video epoch only", std::nullopt, 1010.0, 0.5, 3.0, 3.5},
      {"session epoch only", 1000.0, std::nullopt, -1.0, 3.0, 2.0},
      {"neither", std::nullopt, std::nullopt, 2.0, 10.0, 12.0},
      {"video starts first", 1.7e9 + 20.0, 1.7e9, 0.0, 1.0, 21.0},
  };
  for (const Case& c : cases) {
    VideoWindow window;
    window.epoch_utc = c.video_epoch;
    window.offset_s = c.offset_s;
    const Dataset session = clock_session({0.0, 100.0}, c.session_epoch);
    EXPECT_DOUBLE_EQ(video_time_of(window, session, c.session_t), c.video_t) << c.why;
    EXPECT_DOUBLE_EQ(session_time_of(window, session, c.video_t), c.session_t) << c.why;
  }
  EXPECT_EQ(clock_offset_s(1000.0, 1010.0), -10.0);
  EXPECT_EQ(clock_offset_s(std::nullopt, 1010.0), 0.0);
}

// A span needs a last sample later than the first. It then stops 1e-9 s before that sample, while
// the end is the sample itself. Otherwise both fall back to one second from 0, even for a lone
// sample at 42.
TEST(VideoClocks, SpanAndEndOfTheSession) {
  struct Case {
    const char* why;
    std::vector<double> times;
    SessionSpan span;
    double end;
  } cases[] = {
      {"runs forward", {5.0, 6.0, 125.0}, {5.0, 125.0 - 1e-9}, 125.0},
      {"empty", {}, {0.0, 0.999999999}, 1.0},
      {"one sample", {42.0}, {0.0, 0.999999999}, 1.0},
      {"runs backward", {10.0, 3.0}, {0.0, 0.999999999}, 1.0},
      {"flat", {7.0, 7.0}, {0.0, 0.999999999}, 1.0},
  };
  for (const Case& c : cases) {
    const Dataset session = clock_session(c.times, std::nullopt);
    const SessionSpan span = session_span(session);
    EXPECT_EQ(span.start, c.span.start) << c.why;
    EXPECT_EQ(span.end, c.span.end) << c.why;
    EXPECT_EQ(session_end_s(session), c.end) << c.why;
  }
}

// Two laps of the session, [100, 160] and [300, 350], joined at 0 and 60: 110 s in all.
const std::vector<JoinSegment> kTwoLaps = {{100.0, 160.0, 0.0}, {300.0, 350.0, 60.0}};
constexpr double kTwoLapsTotal = 110.0;

// The distance past a lap's joined start carries over to its session start: 70 is 10 s past 60,
// giving 300 + 10 = 310. Times off the axis clamp to its ends.
TEST(JoinedLapsClock, AJoinedTimeShowsItsLapsSessionTime) {
  struct Case {
    double joined;
    double session;
  } cases[] = {
      {70.0, 310.0},  {-5.0, 100.0}, {200.0, 350.0},
      {0.0, 100.0},   {60.0, 160.0},  // the join belongs to the first lap
      {110.0, 350.0}, {30.0, 130.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(joined_to_session_time(kTwoLaps, c.joined), c.session) << c.joined;
  // Without laps the time passes through unchanged.
  EXPECT_EQ(joined_to_session_time({}, 42.0), 42.0);
}

// 320 lies 20 s into the second lap, so 60 + 20 = 80. Past the last lap the earlier cursor
// decides: from inside, it lands on 110 and stops; playing from the end, or within 5e-7 s of it,
// it starts again at 0.
TEST(JoinedLapsClock, ASessionTimeGoesBackOntoTheJoinedAxis) {
  struct Case {
    const char* why;
    double session_t;
    double cursor;  // before
    bool playing;
    JoinedCursor expected;
  } cases[] = {
      {"inside the second lap", 320.0, 50.0, true, {80.0, false}},
      {"between the laps", 200.0, 50.0, true, {60.0, false}},
      {"before the first lap", 90.0, 50.0, false, {0.0, false}},
      {"at a lap's end", 160.0, 50.0, true, {60.0, false}},
      {"past the end while inside", 351.0, 50.0, true, {110.0, true}},
      {"past the end, playing from the end", 351.0, 110.0, true, {0.0, false}},
      {"past the end, just short of it", 351.0, 110.0 - 5e-7, true, {0.0, false}},
      {"past the end, paused at the end", 351.0, 110.0, false, {110.0, true}},
  };
  for (const Case& c : cases) {
    const JoinedCursor got =
        session_to_joined_time(kTwoLaps, kTwoLapsTotal, c.session_t, c.cursor, c.playing);
    EXPECT_DOUBLE_EQ(got.cursor, c.expected.cursor) << c.why;
    EXPECT_EQ(got.stop_playing, c.expected.stop_playing) << c.why;
  }
}

TEST(JoinedLapsClock, AJoinedViewWithoutLapsStandsAtItsLength) {
  const JoinedCursor got = session_to_joined_time({}, 12.0, 300.0, 0.0, true);
  EXPECT_EQ(got.cursor, 12.0);
  EXPECT_FALSE(got.stop_playing);
}

// At 110 the session time is 350, which must still count as inside the lap: taken as past the end,
// a playing cursor standing there would jump to 0.
TEST(JoinedLapsClock, EveryJoinedTimeComesBackToItself) {
  for (double t = 0.0; t <= kTwoLapsTotal; t += 0.25) {
    const double session_t = joined_to_session_time(kTwoLaps, t);
    const JoinedCursor back = session_to_joined_time(kTwoLaps, kTwoLapsTotal, session_t, t, true);
    // The join at 60 is both the first lap's end and the second's start.
    EXPECT_NEAR(back.cursor, t, 1e-9) << t;
    EXPECT_FALSE(back.stop_playing) << t;
  }
}

}  // namespace
}  // namespace vexo
