// Time lost or gained against a reference lap, by distance and by GPS; the nearest-point
// search of the reference's cell grid against a brute-force scan; and the position of a lap
// along the reference's path.

#include "analysis/delta_channels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "testing/gps_dataset.h"

namespace vexo {
namespace {

constexpr double kDeltaChannelsNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLat0 = 46.2;
constexpr double kLng0 = 6.1;
constexpr double kPi = std::numbers::pi;

// Local metres to degrees around (kLat0, kLng0), with the scales the reference uses.
double lat_of(double y_m) {
  return kLat0 + y_m / 110540.0;
}
double lng_of(double x_m) {
  return kLng0 + x_m / (111320.0 * std::cos(kLat0 * kPi / 180.0));
}

struct Track {
  std::vector<double> t, lat, lng, dist;
  void add(double time, double x_m, double y_m, double d = kDeltaChannelsNaN) {
    t.push_back(time);
    lat.push_back(lat_of(y_m));
    lng.push_back(lng_of(x_m));
    dist.push_back(d);
  }
  Dataset dataset() const { return testing::gps_dataset(t, lat, lng); }
  SeriesView distance() const { return {t, dist}; }
};

// One turn of a circle of radius r (m) centred on the origin, counter-clockwise from east.
struct Circle {
  double r = 300.0;
  int samples = 1200;  // per turn
  double angle(int k) const { return 2.0 * kPi * k / samples; }
  double x(int k, double dr = 0.0) const { return (r + dr) * std::cos(angle(k)); }
  double y(int k, double dr = 0.0) const { return (r + dr) * std::sin(angle(k)); }
  double arc(int k) const { return r * angle(k); }
};

constexpr double kDt = 0.05;      // s between reference samples
constexpr double kSlower = 1.02;  // the compared lap takes 2 % longer everywhere

// Ten standing samples before the reference lap, the reference lap (60 s) and the same path
// driven 2 % slower. The second lap starts on the reference lap's last sample.
struct TwoLaps {
  Circle c;
  Track track;
  std::vector<Lap> laps;
  TwoLaps() {
    for (int k = 0; k < 10; ++k) track.add(-1.0 + 0.1 * k, c.x(0), c.y(0), 0.0);
    for (int k = 0; k < c.samples; ++k) track.add(kDt * k, c.x(k), c.y(k), c.arc(k));
    const double t2 = kDt * c.samples;
    for (int k = 0; k <= c.samples; ++k)
      track.add(t2 + kSlower * kDt * k, c.x(k), c.y(k), c.arc(c.samples) + c.arc(k));
    laps = {{1, 0.0, t2}, {2, t2, t2 + kSlower * t2}};
  }
};

TEST(DeltaChannels, ALapDrivenTwoPercentSlowerLosesTimeLinearlyByBothMethods) {
  const TwoLaps s;
  const Dataset ds = s.track.dataset();
  const DeltaReference ref = build_delta_reference(ds, s.laps[0], s.track.distance());
  ASSERT_EQ(ref.dist_m.size(), static_cast<std::size_t>(s.c.samples) + 1);
  ASSERT_EQ(ref.points.size(), static_cast<std::size_t>(s.c.samples) + 1);
  EXPECT_NEAR(ref.lat0, kLat0, 1e-9);
  EXPECT_NEAR(ref.points.back().s, 2 * kPi * s.c.r, 0.1);  // chords a little short of the arc

  const std::optional<DeltaSeries> by_distance =
      delta_t_by_distance(s.laps, s.track.distance(), ref);
  const std::optional<DeltaSeries> by_gps = delta_t_by_gps(ds, s.laps, ref);
  for (const auto& [name, delta] :
       {std::pair{"distance", &by_distance}, std::pair{"gps", &by_gps}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(*delta);
    const std::vector<double>& v = (*delta)->values;
    ASSERT_EQ(v.size(), s.track.t.size());
    EXPECT_EQ((*delta)->times, s.track.t);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_TRUE(std::isnan(v[i])) << i;  // before any lap
    for (int k = 0; k < s.c.samples; ++k) EXPECT_NEAR(v[10 + k], 0.0, 1e-9) << k;
    const std::size_t second = 10 + static_cast<std::size_t>(s.c.samples);
    EXPECT_EQ(v[second], 0.0);  // the shared sample takes the later lap's value
    for (int k = 0; k <= s.c.samples; ++k)
      EXPECT_NEAR(v[second + k], (kSlower - 1.0) * kDt * k, 1e-9) << k;
  }
}

TEST(DeltaChannels, ALapDrivenThreeMetresWideStillMatchesByGps) {
  const TwoLaps s;
  const DeltaReference ref = build_delta_reference(s.track.dataset(), s.laps[0], std::nullopt);
  Track wide;
  for (int k = 0; k <= s.c.samples; ++k) wide.add(kSlower * kDt * k, s.c.x(k, 3.0), s.c.y(k, 3.0));
  const Dataset other = wide.dataset();
  const std::vector<Lap> laps{{1, 0.0, wide.t.back()}};
  const auto delta = delta_t_by_gps(other, laps, ref);
  ASSERT_TRUE(delta);
  for (int k = 0; k <= s.c.samples; ++k)
    EXPECT_NEAR(delta->values[k], (kSlower - 1.0) * kDt * k, 1e-9) << k;

  // Along the reference path: the matched point's path length at the lap's own time.
  const Dataset no_gps{.time = {0, 1, 2}};
  const std::vector<LapSpan> entries{
      {&other, 0.0, wide.t.back()}, {nullptr, 0.0, 1.0}, {&no_gps, 0.0, 2.0}};
  const auto placed = laps_reference_distance_by_gps(entries, ref);
  ASSERT_EQ(placed.size(), 3u);
  ASSERT_TRUE(placed[0]);
  ASSERT_EQ(placed[0]->times.size(), static_cast<std::size_t>(s.c.samples) + 1);
  for (int k = 0; k <= s.c.samples; ++k) {
    EXPECT_DOUBLE_EQ(placed[0]->times[k], wide.t[k]);
    EXPECT_EQ(placed[0]->dists[k], ref.points[k].s);
  }
  EXPECT_FALSE(placed[1]);
  EXPECT_FALSE(placed[2]);
}

// A 60 s reference lap at 10 Hz round a 300 m circle, and laps of other durations sampled
// off the reference's phase, 0.8 m outside its path, with their distance read `length` times
// too long. The delta then grows linearly with time and ends at the lap-time difference.
TEST(DeltaChannels, DeltasFollowTheLapBetweenFixesAndEndAtTheLapTimeDifference) {
  constexpr double kRefT = 60.0;
  const Circle c{300.0, 600};
  Track reference;
  for (int k = 0; k <= c.samples; ++k) reference.add(0.1 * k, c.x(k), c.y(k), c.arc(k));
  const Lap ref_lap{1, 0.0, kRefT};
  const DeltaReference ref =
      build_delta_reference(reference.dataset(), ref_lap, reference.distance());
  struct Case {
    double lap_t;   // s
    double phase;   // s of the first fix after the line
    double length;  // integrated metres per metre driven
  };
  for (const Case& k : {Case{61.337, 0.037, 1.0}, Case{61.337, 0.037, 1.0028},
                        Case{58.9, 0.061, 0.9975}, Case{60.0, 0.05, 1.0}}) {
    SCOPED_TRACE(::testing::Message() << k.lap_t << " s, length x" << k.length);
    Track lap;
    std::vector<double> at_times;
    for (double t = k.phase - 0.5; t <= k.lap_t + 0.5; t += 0.1) {
      const double a = 2.0 * kPi * t / k.lap_t;
      lap.add(t, 300.8 * std::cos(a), 300.8 * std::sin(a), k.length * 300.0 * a);
    }
    const std::vector<Lap> laps{{1, 0.0, k.lap_t}};
    const double rate = 1.0 - kRefT / k.lap_t;  // s lost per s driven
    const auto by_distance = delta_t_by_distance(laps, lap.distance(), ref);
    const auto by_gps = delta_t_by_gps(lap.dataset(), laps, ref);
    for (const auto& [name, delta] :
         {std::pair{"distance", &by_distance}, std::pair{"gps", &by_gps}}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(*delta);
      std::optional<double> zero;  // the first sample of the lap, where it is re-zeroed
      std::size_t last = 0;
      for (std::size_t i = 0; i < lap.t.size(); ++i) {
        const double t = lap.t[i];
        if (t < 0.0 || t > k.lap_t) continue;
        if (!zero) zero = t * rate;
        EXPECT_NEAR((*delta)->values[i], t * rate - *zero, 2e-3) << "at " << t;
        last = i;
      }
      // The last fix, within one period of the line.
      EXPECT_NEAR((*delta)->values[last], k.lap_t - kRefT, 5e-3);
    }
  }
}

TEST(DeltaChannels, InsufficientReferencesGiveNoChannel) {
  const TwoLaps s;
  const Dataset ds = s.track.dataset();
  struct Case {
    const char* what;
    std::optional<SeriesView> distance;
    Lap lap;
  };
  const std::vector<double> short_t{100.0, 101.0}, short_d{0.0, 5.0};
  std::vector<double> nan_at_start = s.track.dist;
  nan_at_start[10] = kDeltaChannelsNaN;
  const Case cases[] = {
      {"no distance series", std::nullopt, s.laps[0]},
      {"lap start outside the series", SeriesView{short_t, short_d}, s.laps[0]},
      {"missing distance at the lap start", SeriesView{s.track.t, nan_at_start}, s.laps[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DeltaReference ref = build_delta_reference(ds, c.lap, c.distance);
    EXPECT_EQ(ref.dist_m, std::vector<double>{0.0});
    EXPECT_EQ(ref.time_s, std::vector<double>{0.0});
    EXPECT_FALSE(delta_t_by_distance(s.laps, s.track.distance(), ref));
  }

  // A reference lap with a single valid fix among missing ones.
  Track sparse;
  sparse.add(0.0, 10.0, 10.0);
  sparse.t.push_back(1.0), sparse.lat.push_back(0.0), sparse.lng.push_back(0.0);
  sparse.t.push_back(2.0), sparse.lat.push_back(kDeltaChannelsNaN), sparse.lng.push_back(kLng0);
  sparse.add(50.0, 20.0, 20.0);  // outside the lap
  const Lap lap{1, 0.0, 10.0};
  const DeltaReference one_fix = build_delta_reference(sparse.dataset(), lap, std::nullopt);
  EXPECT_TRUE(one_fix.points.empty());
  EXPECT_TRUE(one_fix.grid.empty());
  EXPECT_EQ(std::tie(one_fix.lat0, one_fix.lon0, one_fix.kx, one_fix.ky),
            std::make_tuple(0.0, 0.0, 1.0, 1.0));
  EXPECT_FALSE(delta_t_by_gps(ds, s.laps, one_fix));
  const std::vector<LapSpan> entries{{&ds, 0.0, 60.0}};
  EXPECT_FALSE(laps_reference_distance_by_gps(entries, one_fix)[0]);
  EXPECT_FALSE(nearest_reference_point(one_fix, 0.0, 0.0, std::nullopt));

  // A good reference and a session without GPS.
  const DeltaReference good = build_delta_reference(ds, s.laps[0], std::nullopt);
  EXPECT_FALSE(delta_t_by_gps(Dataset{.time = {0, 1, 2}}, s.laps, good));
}

TEST(DeltaChannels, FixesWithoutAnyCloseReferencePointStayMissing) {
  const TwoLaps s;
  const DeltaReference ref = build_delta_reference(s.track.dataset(), s.laps[0], std::nullopt);
  Track lap;
  for (int k = 0; k < 100; ++k) lap.add(kDt * k, s.c.x(k), s.c.y(k));
  lap.lat[40] = 0.0, lap.lng[40] = 0.0;      // the loggers' "no fix"
  lap.lat[41] = lat_of(s.c.y(41) + 1000.0);  // 1 km north of the path: beyond every ring
  lap.lng[42] = kDeltaChannelsNaN;
  const auto delta = delta_t_by_gps(lap.dataset(), std::vector<Lap>{{1, 0.0, 10.0}}, ref);
  ASSERT_TRUE(delta);
  for (int k = 0; k < 100; ++k) {
    if (k >= 40 && k <= 42)
      EXPECT_TRUE(std::isnan(delta->values[k])) << k;
    else
      EXPECT_NEAR(delta->values[k], 0.0, 1e-12) << k;
  }
}

TEST(DeltaChannels, AfterTwentyMissesTheWholeReferenceIsSearchedAndTheLapStartsAtZero) {
  // A lap begun three quarters round a 1 km circle: far from the first quarter, where the
  // first matches are sought.
  Circle c{1000.0, 1000};
  Track reference;
  for (int k = 0; k <= c.samples; ++k) reference.add(0.1 * k, c.x(k), c.y(k));
  const Dataset ref_ds = reference.dataset();
  const DeltaReference ref = build_delta_reference(ref_ds, {1, 0.0, 100.0}, std::nullopt);
  Track lap;
  for (int k = 0; k < 60; ++k) lap.add(0.2 * k, c.x(750 + k), c.y(750 + k));
  const auto delta = delta_t_by_gps(lap.dataset(), std::vector<Lap>{{1, 0.0, 100.0}}, ref);
  ASSERT_TRUE(delta);
  for (int k = 0; k < 19; ++k) EXPECT_TRUE(std::isnan(delta->values[k])) << k;
  // The 20th miss is searched again without a window; later fixes follow on from there, each
  // 0.1 s slower than the reference.
  for (int k = 19; k < 60; ++k) EXPECT_NEAR(delta->values[k], 0.1 * (k - 19), 1e-9) << k;
  EXPECT_EQ(delta->values[19], 0.0);

  // The matcher's own count: 19 misses answer nothing, the 20th finds the point.
  GpsMatcher m{&ref};
  for (int k = 0; k < 19; ++k) {
    EXPECT_FALSE(match_reference_point(m, lap.lat[0], lap.lng[0]));
    EXPECT_EQ(m.misses, static_cast<unsigned>(k + 1));
  }
  EXPECT_EQ(match_reference_point(m, lap.lat[0], lap.lng[0]), std::optional<std::size_t>(750));
  EXPECT_EQ(m.misses, 0u);
  EXPECT_EQ(m.s_prev, ref.points[750].s);
}

// A reference of hand-placed points, their path length summed as the builder does.
DeltaReference reference_of(const std::vector<std::pair<double, double>>& xy) {
  DeltaReference ref;
  for (const auto& [x, y] : xy) {
    RefPoint p{x, y, 0.0, 0.0};
    if (!ref.points.empty())
      p.s = ref.points.back().s + std::hypot(x - ref.points.back().x, y - ref.points.back().y);
    ref.points.push_back(p);
  }
  ref.grid = CellGrid(ref.points);
  ref.path = PathTree(ref.points);
  return ref;
}

TEST(DeltaChannels, NearestPointTiesGoToTheFirstMetAndTheRingsStopOnlyWhenCovered) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> points;
    double x, y;
    std::optional<PathWindow> window;
    std::optional<std::size_t> want;
  };
  const Case cases[] = {
      {"equal distance: lower y cell first", {{5, 13}, {5, -3}}, 5, 5, {}, 1},
      {"equal distance: lower x cell first", {{5, -3}, {-3, 5}}, 5, 5, {}, 1},
      {"equal distance in one cell: lower index", {{2, 5}, {8, 5}}, 5, 5, {}, 0},
      {"equal distance: inner ring before a lower index", {{17, 5}, {1, 5}}, 9, 5, {}, 1},
      {"a closer point in the next ring beats the own cell's", {{9.5, 5}, {-5, 5}}, 1, 5, {}, 1},
      {"40 cells away is still searched", {{405, 5}}, 5, 5, {}, 0},
      {"41 cells away is not", {{415, 5}}, 5, 5, {}, {}},
      {"the window skips the closer point", {{6, 5}, {30, 5}}, 5, 5, PathWindow{10, 100}, 1},
      {"nothing in the window", {{6, 5}, {30, 5}}, 5, 5, PathWindow{100, 200}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(nearest_reference_point(reference_of(c.points), c.x, c.y, c.window), c.want);
  }
}

// The answer of a scan of every ring: within 40 cells along both axes, inside the window,
// closest, ties to the lowest (ring, x cell, y cell, index).
std::optional<std::size_t> brute_nearest(const DeltaReference& ref, double x, double y,
                                         std::optional<PathWindow> w) {
  const GridCell q = grid_cell_of(x, y);
  std::optional<std::size_t> best;
  std::tuple<double, std::int64_t, std::int64_t, std::int64_t, std::size_t> best_key;
  for (std::size_t k = 0; k < ref.points.size(); ++k) {
    const RefPoint& p = ref.points[k];
    const GridCell c = grid_cell_of(p.x, p.y);
    const std::int64_t i = c.cx - q.cx, j = c.cy - q.cy;
    if (std::abs(i) > 40 || std::abs(j) > 40) continue;
    if (w && !(w->lo <= p.s && p.s <= w->hi)) continue;
    const double dx = p.x - x, dy = p.y - y;
    const auto key =
        std::make_tuple(dx * dx + dy * dy, std::max(std::abs(i), std::abs(j)), i, j, k);
    if (!best || key < best_key) best = k, best_key = key;
  }
  return best;
}

// A winding, self-crossing drive with halts (repeated points, exact ties) and a GPS jump.
DeltaReference random_drive(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> turn(-0.3, 0.3), step(0.2, 4.0), unit(0.0, 1.0);
  std::vector<std::pair<double, double>> xy;
  double x = 0, y = 0, heading = 0;
  for (int k = 0; k < n; ++k) {
    if (unit(rng) < 0.02) {
      for (int h = 0; h < 5; ++h) xy.emplace_back(x, y);
    }
    if (k == n / 2) x += 600.0;
    heading += turn(rng);
    x += step(rng) * std::cos(heading);
    y += step(rng) * std::sin(heading);
    xy.emplace_back(x, y);
  }
  return reference_of(xy);
}

// Random queries around reference points: on the point every seventh time (ties), far from
// it every third, and with a window on `s` every second.
struct RandomQueries {
  struct Query {
    double x = 0.0;
    double y = 0.0;
    std::optional<PathWindow> window;
  };
  double length = 0.0;
  std::normal_distribution<double> near{0.0, 3.0}, far{0.0, 300.0};
  std::uniform_real_distribution<double> unit{0.0, 1.0};

  Query at(const RefPoint& p, int q, std::mt19937& rng) {
    const bool exact = q % 7 == 0;
    const double spread = q % 3 == 0 ? far(rng) : near(rng);
    Query out{exact ? p.x : p.x + spread, exact ? p.y : p.y + near(rng), std::nullopt};
    if (q % 2 == 0) {
      const double lo = unit(rng) * length;
      out.window = PathWindow{lo, lo + unit(rng) * 0.3 * length};
    }
    return out;
  }
};

TEST(DeltaChannels, GridSearchAgreesWithAScanOfEveryPoint) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 3; ++round) {
    const DeltaReference ref = random_drive(rng, 3000);
    const double length = ref.points.back().s;
    std::uniform_int_distribution<std::size_t> pick(0, ref.points.size() - 1);
    RandomQueries queries{length};
    auto& near = queries.near;
    for (int q = 0; q < 3000; ++q) {
      // The queries on a point meet ties between repeated points.
      const auto [x, y, w] = queries.at(ref.points[pick(rng)], q, rng);
      ASSERT_EQ(nearest_reference_point(ref, x, y, w), brute_nearest(ref, x, y, w))
          << "round " << round << " query " << q << " at " << x << ", " << y;
    }

    // Matching a noisy drive along the reference: same answers as the windowed brute force,
    // with the miss count and the search without window after 20 misses.
    GpsMatcher m{&ref};
    double s_prev = 0.0;
    unsigned misses = 0;
    const double lmax = std::max(length, 1.0);
    for (std::size_t k = 0; k < ref.points.size(); k += 2) {
      const RefPoint& p = ref.points[k];
      const double x = p.x + near(rng), y = p.y + near(rng);
      std::optional<std::size_t> want =
          brute_nearest(ref, x, y, PathWindow{s_prev - 0.02 * lmax, s_prev + 0.25 * lmax});
      if (!want && ++misses >= 20) want = brute_nearest(ref, x, y, std::nullopt);
      if (want) s_prev = ref.points[*want].s, misses = 0;
      const double lat = y / ref.ky + ref.lat0, lng = x / ref.kx + ref.lon0;
      ASSERT_EQ(match_reference_point(m, lat, lng), want) << "round " << round << " at " << k;
    }
  }
}

// The segments the projection may consider, by the rules, every one looked at.
std::optional<std::pair<std::size_t, double>> brute_segment(const DeltaReference& ref, double x,
                                                            double y, std::optional<PathWindow> w) {
  const GridCell centre = grid_cell_of(x, y);
  auto considered = [&](const RefPoint& p) {
    const GridCell c = grid_cell_of(p.x, p.y);
    return std::abs(c.cx - centre.cx) <= 40 && std::abs(c.cy - centre.cy) <= 40 &&
           (!w || (w->lo <= p.s && p.s <= w->hi));
  };
  std::optional<std::pair<std::size_t, double>> best;
  double best_d2 = 0.0;
  for (std::size_t j = 0; j + 1 < ref.points.size(); ++j) {
    const RefPoint& a = ref.points[j];
    const RefPoint& b = ref.points[j + 1];
    if (!considered(a) && !considered(b)) continue;
    const double vx = b.x - a.x, vy = b.y - a.y, len2 = vx * vx + vy * vy;
    const double u =
        len2 > 0 ? std::clamp(((x - a.x) * vx + (y - a.y) * vy) / len2, 0.0, 1.0) : 0.0;
    const double d2 = std::pow(x - a.x - u * vx, 2) + std::pow(y - a.y - u * vy, 2);
    if (!best || d2 < best_d2) best = {j, u}, best_d2 = d2;
  }
  return best;
}

// A closed lap (its first and last points the same, so the chord of the whole path is a
// point) and a fine hairpin whose legs run 0.6 m apart: the chord bounds of the segment
// search meet their worst shapes there.
DeltaReference closed_circle() {
  std::vector<std::pair<double, double>> xy;
  for (int k = 0; k <= 2000; ++k) {
    const double a = 2.0 * kPi * k / 2000.0;
    xy.emplace_back(150.0 * std::cos(a), 150.0 * std::sin(a));
  }
  return reference_of(xy);
}
DeltaReference hairpin() {
  std::vector<std::pair<double, double>> xy;
  for (int k = 0; k < 1500; ++k) xy.emplace_back(0.05 * k, 0.0);
  for (int k = 0; k <= 60; ++k) {
    const double a = kPi * k / 60.0 - kPi / 2.0;
    xy.emplace_back(75.0 + 0.3 * std::cos(a), 0.3 + 0.3 * std::sin(a));
  }
  for (int k = 1500; k-- > 0;) xy.emplace_back(0.05 * k, 0.6);
  return reference_of(xy);
}

TEST(DeltaChannels, SegmentSearchAgreesWithAScanOfEverySegment) {
  std::mt19937 rng(20240612);
  for (int round = 0; round < 5; ++round) {
    const DeltaReference ref = round == 3   ? closed_circle()
                               : round == 4 ? hairpin()
                                            : random_drive(rng, 3000);
    const double length = ref.points.back().s;
    std::uniform_int_distribution<std::size_t> pick(0, ref.points.size() - 2);
    RandomQueries queries{length};
    for (int q = 0; q < 3000; ++q) {
      const std::size_t j = pick(rng);
      // The queries on a point meet ties between the segments either side.
      const auto [x, y, w] = queries.at(ref.points[j], q, rng);
      const auto want = brute_segment(ref, x, y, w);
      // A guess or a start for the window's ends, near or far from the answer, never
      // changes it.
      for (const std::optional<std::size_t> guess : {std::optional<std::size_t>{}, {j}, {0}}) {
        WindowEnds ends{pick(rng), guess ? *guess : ref.points.size()};
        const auto got = nearest_reference_segment(ref, x, y, w, guess, &ends);
        ASSERT_EQ(got.has_value(), want.has_value()) << "round " << round << " query " << q;
        if (!got) continue;
        ASSERT_EQ(got->segment, want->first) << "round " << round << " query " << q;
        const RefPoint& a = ref.points[got->segment];
        const RefPoint& b = ref.points[got->segment + 1];
        EXPECT_DOUBLE_EQ(got->u, want->second);
        EXPECT_DOUBLE_EQ(got->s, a.s + want->second * (b.s - a.s));
      }
    }
  }
}

TEST(DeltaChannels, PositionAlongTheReferenceKeepsOnlyAdvancingMatches) {
  const TwoLaps s;
  const DeltaReference ref = build_delta_reference(s.track.dataset(), s.laps[0], std::nullopt);
  Track lap;
  // Ten samples on each of points 0..4 of the reference (standing), then back on point 3.
  for (int k = 0; k < 5; ++k) {
    for (int h = 0; h < 10; ++h) lap.add(k + 0.1 * h, s.c.x(k), s.c.y(k));
  }
  lap.add(6.0, s.c.x(3), s.c.y(3));
  lap.add(7.0, s.c.x(6), s.c.y(6));
  const Dataset ds = lap.dataset();
  const auto placed = laps_reference_distance_by_gps(std::vector<LapSpan>{{&ds, 0.0, 7.0}}, ref);
  ASSERT_TRUE(placed[0]);
  EXPECT_EQ(placed[0]->times, (std::vector<double>{0, 1, 2, 3, 4, 7}));
  EXPECT_EQ(placed[0]->dists,
            (std::vector<double>{ref.points[0].s, ref.points[1].s, ref.points[2].s, ref.points[3].s,
                                 ref.points[4].s, ref.points[6].s}));
  // A lap standing on one point gives a single pair: none.
  const auto standing = laps_reference_distance_by_gps(std::vector<LapSpan>{{&ds, 0.0, 0.9}}, ref);
  EXPECT_FALSE(standing[0]);
}

TEST(DeltaChannels, PositionSeriesIsCalibratedOnTheLatitudeTimesAndCutToTheShortest) {
  Dataset ds;
  ds.time = {0, 1, 2, 3};
  ds.channels.push_back({.name = "gps_lat",
                         .values = {1, 2, 3},
                         .time = Samples{10, 11, 12, 13, 14},
                         .cal = ChannelCal{2.0, 40.0, "deg"}});
  ds.channels.push_back({.name = "gps_lng", .values = {5, 6, 7, 8}});
  const auto pos = position_series(ds);
  ASSERT_TRUE(pos);
  EXPECT_EQ(pos->times, (std::vector<double>{10, 11, 12}));
  EXPECT_EQ(pos->lat, (std::vector<double>{42, 44, 46}));
  EXPECT_EQ(pos->lng, (std::vector<double>{5, 6, 7}));
  ds.channels[0].values = {1};
  EXPECT_FALSE(position_series(ds));
  EXPECT_FALSE(position_series(Dataset{.time = {0, 1}}));
}

TEST(DeltaChannels, DistancesThatGoBackReadTheirOwnPlaceOnTheReference) {
  // Reference: 10 m/s for 10 s. The compared lap goes to 50 m, backs to 30 m, then on.
  Track ref_track;
  for (int k = 0; k <= 10; ++k) ref_track.add(k, 0, 0, 10.0 * k);
  const DeltaReference ref =
      build_delta_reference(ref_track.dataset(), {1, 0, 10}, ref_track.distance());
  const std::vector<double> t{0, 1, 2, 3, 4};
  const std::vector<double> d{0, 50, 30, 40, 60};
  const auto delta = delta_t_by_distance(std::vector<Lap>{{1, 0, 4}}, {t, d}, ref);
  ASSERT_TRUE(delta);
  EXPECT_EQ(delta->values, (std::vector<double>{0, 1 - 5, 2 - 3, 3 - 4, 4 - 6}));
}

}  // namespace
}  // namespace vexo
