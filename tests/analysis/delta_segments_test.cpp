// The delta report's segments: boundaries of each mode and the segment walk, the split
// distances read off the track, and the elapsed time at each segment end.

#include "analysis/delta_segments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "i18n/i18n.h"

namespace vexo {
namespace {

// Used below only as an input, a lap length or a step, and not in an expected segment: NaN is
// unequal to itself, so a wanted value holding it could not match.
constexpr double kDeltaSegmentsNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<DeltaSegment> segs(std::initializer_list<DeltaSegment> s) {
  return s;
}

TEST(DeltaReportSegments, BoundariesOfEachModeAndTheLastSegment) {
  set_language(Lang::En);
  // The fourth value is where a corner ends, and only that sets a boundary: corner 1 starts at 100
  // m, yet its segment runs from 0 to 400. Corner 3 then takes 400 to 900. The final flag picks
  // the letter in the label, D for false and G for true. Every case gets these corners, so the
  // sector and step cases also show that they are ignored there.
  const std::vector<Corner> corners = {
      {1, 100, 150, 400, 50, 90, false},
      {2, 500, 550, 300, 50, 90, false},  // ends before the previous one: skipped
      {3, 700, 800, 900, 30, 120, true},
      {4, 950, 990, 1200, 30, 120, true},  // beyond the lap
  };
  struct Case {
    const char* what;
    double length;
    std::vector<double> splits;
    SegMode mode;
    double step;
    // Wanted segments join up: the first starts at 0, each next one starts where the last ended,
    // and the final one ends at the lap length. Bounds are compared exactly, labels included.
    std::vector<DeltaSegment> want;
  };
  // In step mode the piece that reaches the lap's end is labelled "fin" even when it is a full
  // step: 1000 m by 200 gives 800 to 1000 as "fin", not "1000 m".
  const Case cases[] = {
      {"sectors",
       3000,
       {1200, 2500},
       SegMode::Sectors,
       200,
       segs({{"S1", 0, 1200}, {"S2", 1200, 2500}, {"S3", 2500, 3000}})},
      {"a tail of 1 m or less gets no segment: the last one reaches the end",
       3000,
       {1200, 2999.5},
       SegMode::Sectors,
       200,
       segs({{"S1", 0, 1200}, {"S2", 1200, 3000}})},
      {"splits at 0 and at the length are ignored",
       3000,
       {0, 1500, 3000},
       SegMode::Sectors,
       200,
       segs({{"S1", 0, 1500}, {"S2", 1500, 3000}})},
      {"no split: one sector", 3000, {}, SegMode::Sectors, 200, segs({{"S1", 0, 3000}})},
      {"a split not beyond the last end is skipped",
       3000,
       {2000, 1500},
       SegMode::Sectors,
       200,
       segs({{"S1", 0, 2000}, {"S2", 2000, 3000}})},
      {"step",
       1000,
       {},
       SegMode::Step,
       200,
       segs({{"200 m", 0, 200},
             {"400 m", 200, 400},
             {"600 m", 400, 600},
             {"800 m", 600, 800},
             {"fin", 800, 1000}})},
      {"a step of 10 m or less is 10 m",
       35,
       {},
       SegMode::Step,
       5,
       segs({{"10 m", 0, 10}, {"20 m", 10, 20}, {"30 m", 20, 30}, {"fin", 30, 35}})},
      {"a step that is not a number is 10 m",
       25,
       {},
       SegMode::Step,
       kDeltaSegmentsNaN,
       segs({{"10 m", 0, 10}, {"20 m", 10, 20}, {"fin", 20, 25}})},
      {"corners",
       1000,
       {},
       SegMode::Corners,
       200,
       segs({{"T1 D", 0, 400}, {"T3 G", 400, 900}, {"fin", 900, 1000}})},
      {"splits do not count in corner mode",
       1000,
       {500},
       SegMode::Corners,
       200,
       segs({{"T1 D", 0, 400}, {"T3 G", 400, 900}, {"fin", 900, 1000}})},
      {"a lap of 1 m has no segment", 1, {}, SegMode::Step, 200, {}},
      {"a length that is not a number has no segment",
       kDeltaSegmentsNaN,
       {},
       SegMode::Sectors,
       200,
       {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(delta_report_segments(c.length, corners, c.splits, c.mode, c.step), c.want) << c.what;
  }
}

TEST(DeltaReportSegments, StepLabelsFollowTheLanguage) {
  set_language(Lang::Fr);
  EXPECT_EQ(step_labels(std::vector<double>{200, 1250, 37.4}),
            (std::vector<std::string>{"200 m", "1250 m", "37 m"}));
  // Multiples of 250 within 500 m are 250 and 500, but the one on the lap length is no boundary,
  // so a single entry is left.
  const auto french = step_boundaries(500, 250);
  ASSERT_EQ(french.size(), 1u);
  EXPECT_EQ(french[0], (SegmentBoundary{250, "250 m"}));
  // The language is not an argument of the calls above, so the choice would outlast this test if
  // it were not put back.
  set_language(Lang::En);
}

// A path of 100 m, one entry every 10 m and every second, from t = 5 s.
LapPath ten_metre_path() {
  LapPath p;
  // Eleven entries, at 10 m/s, so the elapsed time at s metres is s / 10. Starting at 5 s rather
  // than 0 tells elapsed time apart from the path's own clock.
  for (int i = 0; i <= 10; ++i) {
    p.t.push_back(5.0 + i);
    p.s.push_back(10.0 * i);
    p.x.push_back(10.0 * i);
    p.y.push_back(0.0);
  }
  return p;
}

TEST(SegmentEndTimes, ElapsedFromThePathStartUpToOneMetreBeyondItsEnd) {
  const std::vector<DeltaSegment> segments = {
      {"a", 0, 25}, {"b", 25, 100}, {"c", 100, 100.5}, {"d", 100.5, 101}, {"e", 101, 102}};
  const std::vector<double> got = segment_end_times(ten_metre_path(), segments);
  // One value for the start plus one per segment end, so entry k + 1 belongs to segment k.
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0], 0.0);
  // 25 m lies halfway between the entries at 20 m (7 s) and 30 m (8 s): 7.5 - 5 = 2.5.
  EXPECT_DOUBLE_EQ(got[1], 2.5);
  EXPECT_DOUBLE_EQ(got[2], 10.0);
  EXPECT_DOUBLE_EQ(got[3], 10.0) << "0.5 m beyond holds the last time";
  EXPECT_DOUBLE_EQ(got[4], 10.0) << "1 m beyond is still in";
  EXPECT_TRUE(std::isnan(got[5])) << "2 m beyond";
  EXPECT_EQ(segment_end_times(ten_metre_path(), {}), std::vector<double>{0.0});
}

// [SECTION] Split distances

// A track driven north along the meridian 6° E at 10 m/s from 45° N, one fix a second for
// 100 s, and its path over the lap [10, 90].
struct NorthTrack {
  Dataset ds;
  LapPath path;
};

NorthTrack north_track() {
  NorthTrack n;
  Channel lat{"gps_lat"}, lng{"gps_lng"};
  for (int i = 0; i <= 100; ++i) {
    n.ds.time.push_back(i);
    lat.values.push_back(45.0 + 10.0 * i / 111320.0);
    lng.values.push_back(6.0);
  }
  n.ds.channels = {lat, lng};
  // Length 0 on this path is 100 m north of 45° N, and its end is 800 m further on.
  n.path = *build_lap_path(n.ds, 10.0, 90.0, "gps_lat", "gps_lng");
  return n;
}

// A line across the meridian at `metres` north of 45° N.
Seg line_at(double metres) {
  // Uses the same metres per degree as the track, so a line at 305 m is met between fixes, at 30.5
  // s.
  const double lat = 45.0 + metres / 111320.0;
  return Seg{{lat, 5.999}, {lat, 6.001}};
}

TEST(SplitDistances, FirstCrossingInsideTheLapAsAPathLength) {
  const NorthTrack n = north_track();
  struct Case {
    const char* what;
    std::vector<Seg> splits;
    std::vector<double> want;
  };
  // Wanted lengths count from the lap start: 555 - 100 = 455 and 305 - 100 = 205. The line at 950
  // m is met at 95 s, after the lap's end at 90 s.
  const Case cases[] = {
      {"no line", {}, {}},
      // The lap starts at 100 m north; lines at 555 m and 305 m, sorted.
      {"sorted by length", {line_at(555), line_at(305)}, {205, 455}},
      {"crossed before the lap", {line_at(50), line_at(305)}, {205}},
      {"crossed after the lap", {line_at(950)}, {}},
      {"crossed at the lap start: not inside", {line_at(100)}, {}},
      {"off the track", {Seg{{45.002, 6.01}, {45.002, 6.02}}}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got =
        sorted_split_distances(n.ds, n.path, 10.0, 90.0, c.splits, "gps_lat", "gps_lng");
    // Stops the test on a size mismatch, since the loop below indexes both lists by the size of
    // one.
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-3) << c.what;
  }
}

TEST(SplitDistances, OnlyTheFirstCrossingInsideTheLapIsTried) {
  const NorthTrack n = north_track();
  // The first crossing inside the lap reads the path start, length 0: the later one is not
  // tried.
  EXPECT_FALSE(
      next_split_crossing_distance(std::vector<double>{10.0, 10.5, 40.0}, n.path, 9.0, 90.0));
  // 5 s is before the lap and 90 s is exactly its end, which does not count as inside.
  EXPECT_FALSE(next_split_crossing_distance(std::vector<double>{5.0, 90.0}, n.path, 10.0, 90.0));
  // 10 s is the lap start itself and is passed over, so 40 s is the first inside: 30 s at 10 m/s
  // gives 300 m. Taking 60 s would give 500.
  const auto d =
      next_split_crossing_distance(std::vector<double>{10.0, 40.0, 60.0}, n.path, 10.0, 90.0);
  ASSERT_TRUE(d);
  EXPECT_NEAR(*d, 300.0, 1e-6);
}

}  // namespace
}  // namespace vexo
