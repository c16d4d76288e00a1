// The overlap rules of a camera recording and the open file: which recordings have a UTC
// span at all, spans that only touch, and the quarter-hour correction proposed, rounded
// half away from zero.
#include "session/video/recording_overlap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace vexo {
namespace {

// NaN compares unequal even to itself, so its proposal is checked with isnan and not EXPECT_EQ.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The gap counts in quarters of 900 s, and the proposal has the opposite sign, since it moves the
// recording back towards the session. A gap of 7620 s is 8.47 quarters, which rounds to 8, so -2
// h; 450 s is exactly half a quarter and goes out to a whole one, so -0.25 h, while 449 s stays at
// 0.
TEST(RecordingOverlap, ProposedOffsetIsTheNearestQuarterHourBack) {
  struct Case {
    const char* what;
    double gap_s;
    double offset_h;
  } cases[] = {
      {"2 h 7 min after", 2 * 3600 + 7 * 60, -2.0},
      {"1 h 59 min before", -(3600 + 59 * 60), 2.0},
      {"half a quarter after goes a quarter back", 450.0, -0.25},
      {"half a quarter before goes a quarter on", -450.0, 0.25},
      {"just under half a quarter", 449.0, 0.0},
      {"5 h 30 behind", -5.5 * 3600, 5.5},
      {"14 h 45 ahead", 14.75 * 3600, -14.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double got = proposed_offset_h(c.gap_s);
    EXPECT_EQ(got, c.offset_h);
    // A zero proposal is a plain zero: "-0" would show in the offset field.
    EXPECT_EQ(std::signbit(got), std::signbit(c.offset_h));
  }
  EXPECT_TRUE(std::isnan(proposed_offset_h(kNan)));
  // An infinite gap is not caught: it passes through the rounding with its sign turned.
  EXPECT_EQ(proposed_offset_h(kInf), -kInf);
}

// The span is the clock plus the first and last times: 1000 with times 2.0 to 7.5 gives 1002 to
// 1007.5.
TEST(RecordingOverlap, SpanNeedsAFiniteClockAndAnOrderedTimeBase) {
  struct Case {
    const char* what;
    std::optional<double> epoch;
    std::vector<double> time;
    std::optional<UtcSpan> span;
  } cases[] = {
      {"clocked", 1000.0, {2.0, 3.0, 7.5}, UtcSpan{1002.0, 1007.5}},
      {"one sample", 1000.0, {4.0}, UtcSpan{1004.0, 1004.0}},
      {"no clock", std::nullopt, {0.0, 1.0}, std::nullopt},
      {"NaN clock", kNan, {0.0, 1.0}, std::nullopt},
      {"infinite clock", kInf, {0.0, 1.0}, std::nullopt},
      {"empty time base", 1000.0, {}, std::nullopt},
      {"first after last", 1000.0, {5.0, 1.0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset ds;
    ds.epoch_utc = c.epoch;
    for (double t : c.time) ds.time.push_back(t);
    // Comparing the optionals covers both outcomes: an empty one equals only another empty one.
    EXPECT_EQ(recording_utc_span(ds), c.span);
  }
}

// The expected values are the earlier end minus the later start: 100 - 90 = 10 for the crossing
// pair, 100 - 130 = -30 for the pair apart. Zero therefore means touching without sharing any
// time.
TEST(RecordingOverlap, TouchingSpansShareNothing) {
  struct Case {
    const char* what;
    UtcSpan a, b;
    double overlap;
  } cases[] = {
      {"b inside a", {0, 100}, {10, 20}, 10},
      {"crossing", {0, 100}, {90, 200}, 10},
      {"a ends where b starts", {0, 100}, {100, 200}, 0},
      {"b ends where a starts", {100, 200}, {0, 100}, 0},
      {"apart: minus the gap", {0, 100}, {130, 200}, -30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(span_overlap_s(c.a, c.b), c.overlap);
  }
}

}  // namespace
}  // namespace vexo
