/*
 * Checks how picked laps are cut out of a session and laid end to end on one time axis, and how
 * times convert between that axis and the session. A segment ties a stretch of session time to its
 * start on the joined axis; the conversions read such segments and the concatenation produces
 * them. The concatenation tests share one session whose sample values equal their times, so a
 * joined value tells which session sample it came from.
 */
#include "analysis/joined_laps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/samples_compare.h"

namespace vexo {
namespace {

TEST(JoinedLaps, TimesMapBetweenTheJoinedAxisAndTheSession) {
  // Each entry holds session start, session end and joined start. Joined 15 is 5 s into the second
  // segment, hence session 20 + 5 = 25.
  const std::vector<JoinSegment> segs = {{0, 10, 0}, {20, 30, 10}};
  EXPECT_DOUBLE_EQ(joined_to_session_time(15, segs), 25);
  EXPECT_DOUBLE_EQ(joined_to_session_time(10, segs), 10);  // the first segment holding it wins
  // Times off either end of the joined axis are clamped to the first segment's start or the last
  // one's end; with no segments the time passes through unchanged.
  EXPECT_DOUBLE_EQ(joined_to_session_time(-1, segs), 0);
  EXPECT_DOUBLE_EQ(joined_to_session_time(40, segs), 30);
  EXPECT_DOUBLE_EQ(joined_to_session_time(7.5, {}), 7.5);
  EXPECT_EQ(session_to_joined_time(25, segs), 15);
  // Session time 15 lies in the gap between the segments, so it has no place on the joined axis.
  EXPECT_EQ(session_to_joined_time(15, segs), std::nullopt);
  // The dereference relies on joined_to_session_time landing inside a segment: 12 goes to 22 and
  // back to 12.
  for (double t : {0.0, 3.25, 12.0, 19.5}) {
    EXPECT_DOUBLE_EQ(joined_to_session_time(
                         *session_to_joined_time(joined_to_session_time(t, segs), segs), segs),
                     joined_to_session_time(t, segs));
  }
}

// A session sampled every second from 0 to 30 s; "n" holds the sample numbers.
Dataset thirty_seconds() {
  Dataset ds;
  ds.source = "run.v3d";
  // Both epochs are set so that the tests can see them dropped from the joined dataset.
  ds.epoch_utc = 1.7e9;
  ds.epoch_hint_utc = 1.7e9;
  for (int i = 0; i <= 30; ++i) ds.time.push_back(i);
  Channel n;
  n.name = "n";
  n.values = ds.time;
  n.cal = ChannelCal{2.0, 1.0, "x"};
  n.filter = FilterLowPass{3.0};
  n.formula = "a + b";
  n.is_virtual = true;
  ds.channels.push_back(n);
  return ds;
}

// Both ends are included, so 0 to 10 gives 11 values.
std::vector<double> numbers(double from, double to) {
  std::vector<double> v;
  for (double x = from; x <= to; x += 1) v.push_back(x);
  return v;
}

std::vector<double> cat(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ConcatenateLaps, LapsInStartOrderOnOneAxis) {
  const Dataset ds = thirty_seconds();
  // Picked in reverse and with the flag of lap 1 set: the result is sorted by start, keeps the lap
  // numbers, and clears the flag.
  const std::vector<Lap> picked = {{3, 20, 30, false}, {1, 0, 10, true}};
  const JoinedLaps j = concatenate_laps(ds, picked);
  EXPECT_EQ(j.segments, (std::vector<JoinSegment>{{0, 10, 0}, {20, 30, 10}}));
  EXPECT_EQ(j.laps, (std::vector<Lap>{{1, 0, 10, false}, {3, 10, 20, false}}));
  EXPECT_EQ(j.total, 20.0);
  EXPECT_EQ(j.dataset.time, cat(numbers(0, 10), numbers(10, 20)));
  ASSERT_EQ(j.dataset.channels.size(), 1u);
  const Channel& n = j.dataset.channels[0];
  // The values stay raw; the calibration is carried along beside them and not applied.
  EXPECT_EQ(n.values, cat(numbers(0, 10), numbers(20, 30)));
  EXPECT_FALSE(n.time);
  EXPECT_EQ(n.cal, ds.channels[0].cal);
  EXPECT_EQ(n.filter, ds.channels[0].filter);
  EXPECT_EQ(n.formula, ds.channels[0].formula);
  EXPECT_TRUE(n.is_virtual);
  EXPECT_EQ(j.dataset.source, "run.v3d");
  EXPECT_FALSE(j.dataset.epoch_utc);
  EXPECT_FALSE(j.dataset.epoch_hint_utc);
}

// Sample 10 belongs to both laps, as each range includes its ends: 11 + 11 = 22 samples, with the
// joined time 10 appearing twice.
TEST(ConcatenateLaps, SampleOnTheBorderTakenForEachLap) {
  const JoinedLaps j =
      concatenate_laps(thirty_seconds(), std::vector<Lap>{{1, 0, 10, false}, {2, 10, 20, false}});
  ASSERT_EQ(j.dataset.time.size(), 22u);
  EXPECT_EQ(j.dataset.time[10], 10.0);
  EXPECT_EQ(j.dataset.time[11], 10.0);
  EXPECT_EQ(j.dataset.channels[0].values, cat(numbers(0, 10), numbers(10, 20)));
}

TEST(ConcatenateLaps, OwnTimeBasesAndShortChannels) {
  Dataset ds = thirty_seconds();
  Channel own;
  own.name = "own";
  // 12 and 30.5 fall in neither lap and are dropped. 21.5 and 29.5 move back by 10 s to 11.5 and
  // 19.5; 29.5 has no value, so NaN fills its place.
  own.time = Samples{0.5, 4.5, 9.5, 12, 21.5, 29.5, 30.5};
  own.values = {1, 2, 3, 4, 5};  // no values for the last two times
  ds.channels.push_back(own);
  Channel short_one;
  short_one.name = "short";
  short_one.values = to_samples(numbers(0, 24));
  ds.channels.push_back(short_one);

  const JoinedLaps j =
      concatenate_laps(ds, std::vector<Lap>{{1, 0, 10, false}, {3, 20, 30, false}});
  const Channel& o = j.dataset.channels[1];
  ASSERT_TRUE(o.time);
  EXPECT_EQ(*o.time, (std::vector<double>{0.5, 4.5, 9.5, 11.5, 19.5}));
  ASSERT_EQ(o.values.size(), 5u);
  // The fifth value is left out because NaN never compares equal, and is checked on its own.
  EXPECT_EQ(std::vector<double>(o.values.begin(), o.values.begin() + 4),
            (std::vector<double>{1, 2, 3, 5}));
  EXPECT_TRUE(std::isnan(o.values[4]));

  const Channel& s = j.dataset.channels[2];
  ASSERT_EQ(s.values.size(), 22u);
  for (std::size_t i = 0; i < 22; ++i) {
    // Index 11 is the second lap's first sample, session time 20. The channel ends at 24, reached
    // at index 15, so indices 16 to 21 must be NaN.
    const double want = i < 11 ? static_cast<double>(i) : static_cast<double>(i) + 9;
    if (want > 24) {
      EXPECT_TRUE(std::isnan(s.values[i])) << i;
    } else {
      EXPECT_EQ(s.values[i], want) << i;
    }
  }
}

TEST(ConcatenateLaps, FewerThanTwoSamplesGiveAPlaceholderAxis) {
  const Dataset ds = thirty_seconds();
  // Keeps the two placeholder stamps distinct when the total length is zero.
  const double eps = std::numeric_limits<double>::epsilon();
  struct Case {
    const char* name;
    std::vector<Lap> laps;
    std::vector<double> time;
    std::size_t values;
    double total;
  };
  // Reversed laps add zero length, not a negative one. Expected lengths are written as 5.8 - 5.2
  // because the rounded difference is not the double 0.6. The placeholder axis has two stamps even
  // where the channel holds one value or none.
  const Case cases[] = {
      {"no lap", {}, {0, eps}, 0, 0},
      {"between two samples", {{1, 5.2, 5.8, false}}, {0, 5.8 - 5.2}, 0, 5.8 - 5.2},
      {"one sample", {{1, 5, 5.5, false}}, {0, 0.5}, 1, 0.5},
      {"end before start", {{1, 10, 5, false}}, {0, eps}, 0, 0},
      {"an empty lap's one sample, a reversed lap",
       {{2, 12, 12, false}, {1, 20, 3, false}},
       {0, eps},
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JoinedLaps j = concatenate_laps(ds, c.laps);
    EXPECT_EQ(j.total, c.total);
    EXPECT_EQ(j.dataset.time, c.time);
    EXPECT_EQ(j.dataset.channels[0].values.size(), c.values);
    // Laps that contribute no samples still get a segment, so segments and picked laps match in
    // number.
    EXPECT_EQ(j.segments.size(), c.laps.size());
  }
}

}  // namespace
}  // namespace vexo
