// Cutting a session into laps: the cut sources, the span and minimum-gap rules, the standing
// start, the track's valid fixes and the gate geometry.

#include "analysis/laps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/dsp.h"

namespace vexo {
namespace {

constexpr double kLapsNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLapsInf = std::numeric_limits<double>::infinity();

std::vector<double> steps(double t0, double t1, double dt) {
  std::vector<double> t;
  for (std::size_t i = 0; t0 + static_cast<double>(i) * dt <= t1 + 1e-9; ++i) {
    t.push_back(t0 + static_cast<double>(i) * dt);
  }
  return t;
}

Dataset session(std::vector<double> time) {
  Dataset ds;
  ds.time = to_samples(time);
  return ds;
}

Channel laps_channel(std::string name, std::vector<double> values) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = to_samples(values);
  return ch;
}

// A gate 20 m wide across the meridian 6° E at 45° N; a track driven north along the
// meridian crosses it where its latitude passes 45°.
constexpr double kGateLat = 45.0;
constexpr double kLng = 6.0;
const GateConfig kGate{{kGateLat, kLng - 0.000127}, {kGateLat, kLng + 0.000127}};

// Latitudes of a track on the meridian, one per sample time: `rel` in units of 1e-5° around
// the gate.
Dataset track_session(std::vector<double> time, const std::vector<double>& rel) {
  Dataset ds = session(std::move(time));
  std::vector<double> lat;
  for (double r : rel) lat.push_back(kGateLat + r * 1e-5);
  ds.channels.push_back(laps_channel("gps_lat", lat));
  ds.channels.push_back(laps_channel("gps_lng", std::vector<double>(rel.size(), kLng)));
  return ds;
}

// Out and back across the gate: north for 20 s, south for 20 s, at 1e-5° per second; the
// track crosses the gate at 9.5 s going north and at 30.5 s coming back.
Dataset out_and_back() {
  std::vector<double> rel;
  for (int i = 0; i <= 40; ++i) rel.push_back(i <= 20 ? i - 9.5 : 30.5 - i);
  return track_session(steps(0, 40, 1), rel);
}

struct Span {
  double start;
  double end;
  bool standing = false;
};

void expect_laps(const std::vector<Lap>& got, const std::vector<Span>& want, double tol = 1e-9) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].number, i + 1);
    EXPECT_NEAR(got[i].start, want[i].start, tol);
    EXPECT_NEAR(got[i].end, want[i].end, tol);
    EXPECT_EQ(got[i].standing, want[i].standing);
  }
}

LapConfig manual(std::vector<double> cuts, double min_lap_s = 5.0) {
  LapConfig c;
  c.manual = std::move(cuts);
  c.min_lap_s = min_lap_s;
  return c;
}

LapConfig trigger(std::string name, double threshold, TriggerEdge edge, double min_lap_s = 0.2) {
  LapConfig c;
  c.trigger = TriggerConfig{std::move(name), threshold, edge};
  c.min_lap_s = min_lap_s;
  return c;
}

LapConfig gate(double min_lap_s = 5.0) {
  LapConfig c;
  c.gate = kGate;
  c.min_lap_s = min_lap_s;
  return c;
}

Dataset with_trigger(std::vector<double> values, std::string name = "beacon") {
  Dataset ds = session(steps(0, static_cast<double>(values.size() - 1), 1));
  ds.channels.push_back(laps_channel(std::move(name), std::move(values)));
  return ds;
}

TEST(ComputeLaps, CutSourcesSpanAndMinimumGap) {
  Dataset minute = session(steps(0, 60, 0.5));
  LapConfig with_lap0 = manual({});
  with_lap0.lap0 = Lap0Config{2, 10};

  Dataset calibrated = with_trigger({0, 0, 10, 0});
  calibrated.channels[0].cal = ChannelCal{0.1, 0.0, ""};
  // A centred 2 s mean turns 0 0 1 1 1 into 0 ⅓ ⅔ 1 1: 0.9 is passed between 2 s and 3 s,
  // not at 1.9 s as in the raw steps.
  Dataset filtered = with_trigger({0, 0, 1, 1, 1, 1});
  filtered.channels[0].filter = FilterMovingAverage{2000.0};
  Dataset own_base = session(steps(0, 10, 1));
  own_base.channels.push_back(laps_channel("beacon", {0, 4}));
  own_base.channels[0].time = Samples{2, 6};

  // Fixes flagged invalid on the way back: the return crossing is not seen.
  Dataset invalid_return = out_and_back();
  std::vector<double> valid(41, 1.0);
  std::fill(valid.begin() + 21, valid.end(), 0.0);
  invalid_return.channels.push_back(laps_channel("gps_valid", valid));

  Dataset zigzag = track_session({0, 9.9, 10, 10.1, 20}, {-5, -5, 5, -5, -5});
  // A fix exactly on the gate ends one step and starts the next: one cut, not two.
  Dataset on_the_gate = track_session(steps(0, 20, 1), [] {
    std::vector<double> rel;
    for (int i = 0; i <= 20; ++i) rel.push_back(i - 10.0);
    return rel;
  }());

  struct Case {
    const char* name;
    const Dataset& ds;
    LapConfig config;
    std::vector<Span> laps;
  };
  const Case cases[] = {
      {"manual cuts closer than the gap",
       minute,
       manual({10, 10.1, 30}),
       {{0, 10}, {10, 30}, {30, 60}}},
      {"unsorted and non-finite cuts",
       minute,
       manual({40, kLapsNaN, 20, kLapsInf, -kLapsInf}),
       {{0, 20}, {20, 40}, {40, 60}}},
      {"cuts at the very ends", minute, manual({0, 60}), {}},
      {"cuts exactly the gap apart", minute, manual({5, 10}), {{0, 5}, {5, 10}, {10, 60}}},
      {"cuts outside the span", minute, manual({-5, 25, 75}), {{0, 25}, {25, 60}}},
      {"first cut within the gap of the start", minute, manual({3, 20}), {{0, 20}, {20, 60}}},
      {"last lap shorter than the gap", minute, manual({58}), {{0, 58}, {58, 60}}},
      {"gap 0 acts as 0.2", minute, manual({10, 10.1, 10.3}, 0), {{0, 10}, {10, 10.3}, {10.3, 60}}},
      {"NaN gap acts as 0.2",
       minute,
       manual({10, 10.1, 10.3}, kLapsNaN),
       {{0, 10}, {10, 10.3}, {10.3, 60}}},
      {"no cut, even with a standing start", minute, with_lap0, {}},
      {"empty time base", session({}), manual({1}), {}},
      {"flat time base", session({5, 5}), manual({5}), {}},
      {"NaN at the end of the time base", session({0, 1, kLapsNaN}), manual({0.5}, 0.2), {}},
      {"rising at the sample equal to the threshold",
       with_trigger({0, 1, 0}),
       trigger("beacon", 1, TriggerEdge::Rising),
       {{0, 1}, {1, 2}}},
      {"both: 1 → 0 starts at the threshold",
       with_trigger({0, 1, 0}),
       trigger("beacon", 1, TriggerEdge::Both),
       {{0, 1}, {1, 2}}},
      {"falling: no step starts above",
       with_trigger({0, 1, 0}),
       trigger("beacon", 1, TriggerEdge::Falling),
       {}},
      {"falling interpolated",
       with_trigger({0, 1, 0}),
       trigger("beacon", 0.75, TriggerEdge::Falling),
       {{0, 1.25}, {1.25, 2}}},
      {"rising interpolated, first within the gap",
       with_trigger({0, 4, 0, 4, 0}),
       trigger("beacon", 1, TriggerEdge::Rising, 1.0),
       {{0, 2.25}, {2.25, 4}}},
      {"both edges",
       with_trigger({0, 4, 0, 0}),
       trigger("beacon", 1, TriggerEdge::Both),
       {{0, 0.25}, {0.25, 1.75}, {1.75, 3}}},
      {"equal and non-finite neighbours",
       with_trigger({0, kLapsNaN, 2, 2, kLapsInf, 0}),
       trigger("beacon", 1, TriggerEdge::Both),
       {}},
      {"calibrated values",
       calibrated,
       trigger("beacon", 1, TriggerEdge::Rising),
       {{0, 2}, {2, 3}}},
      {"filtered values",
       filtered,
       trigger("beacon", 0.9, TriggerEdge::Rising),
       {{0, 2.7}, {2.7, 5}}},
      {"channel's own time base",
       own_base,
       trigger("beacon", 1, TriggerEdge::Rising),
       {{0, 3}, {3, 10}}},
      {"prefixed trigger channel is not found",
       with_trigger({0, 1, 0}, "box:beacon"),
       trigger("beacon", 0.5, TriggerEdge::Both),
       {}},
      {"gate crossed both ways", out_and_back(), gate(), {{0, 9.5}, {9.5, 30.5}, {30.5, 40}}},
      {"invalid fixes are no track", invalid_return, gate(), {{0, 9.5}, {9.5, 40}}},
      {"gate crossings 0.1 s apart with gap 0", zigzag, gate(0), {{0, 9.95}, {9.95, 20}}},
      {"fix on the gate", on_the_gate, gate(0), {{0, 10}, {10, 20}}},
      {"gate and manual cuts together",
       out_and_back(),
       [] {
         LapConfig c = gate();
         c.manual = {20};
         return c;
       }(),
       {{0, 9.5}, {9.5, 20}, {20, 30.5}, {30.5, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_laps(compute_laps(c.ds, c.config, "gps_lat", "gps_lng"), c.laps, 1e-8);
  }
}

// Speeds on a 0.5 s base from 0 to 120 s: at rest, 1 km/h at 12 s, 5 km/h at 12.5 s, then
// 2 km/h more every second up to 30 km/h (10 km/h at 15 s).
std::vector<double> start_from_rest() {
  std::vector<double> v;
  for (double t : steps(0, 120, 0.5)) {
    v.push_back(t < 12 ? 0 : t < 12.5 ? 1 : std::min(30.0, 5 + 2 * (t - 12.5)));
  }
  return v;
}

Dataset with_speed(std::vector<double> kmh, std::string name = "gps_speed_kmh") {
  Dataset ds = session(steps(0, 120, 0.5));
  ds.channels.push_back(laps_channel(std::move(name), std::move(kmh)));
  return ds;
}

// Parked at 45° N until 20 s, then north at 1e-4° a second; fixes every second.
Dataset gps_start(bool with_bad_speed_channel) {
  std::vector<double> lat;
  for (double t : steps(0, 120, 1)) lat.push_back(t <= 20 ? 45.0 : 45.0 + 1e-4 * (t - 20));
  Dataset ds = session(steps(0, 120, 1));
  ds.channels.push_back(laps_channel("gps_lat", lat));
  ds.channels.push_back(laps_channel("gps_lng", std::vector<double>(lat.size(), kLng)));
  if (with_bad_speed_channel) {
    ds.channels.push_back(laps_channel("gps_speed_kmh", std::vector<double>(lat.size(), 0.0)));
    ds.channels.back().time = to_samples(steps(0, 50, 1));  // shorter than its values: not a speed
  }
  return ds;
}

TEST(ComputeLaps, StandingStart) {
  LapConfig config = manual({90});
  config.lap0 = Lap0Config{2, 10};
  const auto edit = [](std::vector<double> v, auto&& f) {
    const std::vector<double> t = steps(0, 120, 0.5);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = f(t[i], v[i]);
    return v;
  };
  Dataset metres_per_second =
      with_speed(edit(start_from_rest(), [](double, double v) { return v / 3.6; }));
  metres_per_second.channels[0].cal = ChannelCal{3.6, 0.0, "km/h"};
  // The small-angle speed of 1e-4° a second: the smoothed series is v/3 at 20 s, so the
  // threshold is left at 19 + 2 / (v / 3) s.
  const double v = 6371.0 * (1e-4 * M_PI / 180.0) * 3600.0;
  const double gps_left = 19.0 + 6.0 / v;

  struct Case {
    const char* name;
    Dataset ds;
    std::vector<Span> laps;
  };
  const Case cases[] = {
      {"leaves the stop threshold between samples",
       with_speed(start_from_rest()),
       {{12.125, 90, true}, {90, 120}}},
      {"merged speed channel",
       with_speed(start_from_rest(), "box:gps_speed_kmh"),
       {{12.125, 90, true}, {90, 120}}},
      {"calibrated speed", metres_per_second, {{12.125, 90, true}, {90, 120}}},
      {"never stopped before the cut",
       with_speed(edit(start_from_rest(), [](double, double s) { return s + 3; })),
       {{0, 90}, {90, 120}}},
      {"stops only after the cut",
       with_speed(edit(start_from_rest(), [](double t, double s) { return t < 95 ? s + 3 : 0; })),
       {{0, 90}, {90, 120}}},
      {"last stop not followed by go, an earlier one is not tried",
       with_speed(
           edit(start_from_rest(), [](double t, double s) { return t < 50   ? s
                                                                   : t < 60 ? 0
                                                                            : 8; })),
       {{0, 90}, {90, 120}}},
      {"no rise after the stop sample: starts at it",
       with_speed(edit(start_from_rest(), [](double t, double s) { return t == 12.5 ? kLapsNaN : s; })),
       {{12.0, 90, true}, {90, 120}}},
      {"speed from the GPS track", gps_start(false), {{gps_left, 90, true}, {90, 120}}},
      {"unpaired speed channel falls back to the track",
       gps_start(true),
       {{gps_left, 90, true}, {90, 120}}},
      {"no speed source", session(steps(0, 120, 1)), {{0, 90}, {90, 120}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Lap> laps = compute_laps(c.ds, config, "gps_lat", "gps_lng");
    expect_laps(laps, c.laps);
    if (!laps.empty()) {
      EXPECT_EQ(lap_label(laps[0], laps.size()), c.laps[0].standing ? "0" : "OUT");
    }
  }
}

TEST(ComputeLaps, LabelsOfFourLaps) {
  Dataset ds = with_speed(start_from_rest());
  LapConfig config = manual({40, 60, 90});
  const auto labels = [&] {
    const std::vector<Lap> laps = compute_laps(ds, config, "gps_lat", "gps_lng");
    std::vector<std::string> out;
    for (const Lap& lap : laps) out.push_back(lap_label(lap, laps.size()));
    return out;
  };
  EXPECT_EQ(labels(), (std::vector<std::string>{"OUT", "1", "2", "IN"}));
  config.lap0 = Lap0Config{2, 10};
  EXPECT_EQ(labels(), (std::vector<std::string>{"0", "1", "2", "IN"}));
  config.manual = {60};
  EXPECT_EQ(labels(), (std::vector<std::string>{"0", "IN"}));
}

TEST(ComputeLaps, TrackOverloadMatchesTheNamedChannels) {
  Dataset ds = out_and_back();
  LapConfig config = gate();
  config.lap0 = Lap0Config{2, 10};
  const TrackPoints track = gps_track_points(ds, "gps_lat", "gps_lng");
  EXPECT_EQ(compute_laps(ds, config, track), compute_laps(ds, config, "gps_lat", "gps_lng"));
  // Other position names: no track, so the gate cuts nothing.
  EXPECT_TRUE(compute_laps(ds, config, "lat", "lng").empty());
}

TEST(LapsFromBoundaries, ConsecutiveLapsNumberedFromOne) {
  EXPECT_TRUE(laps_from_boundaries(std::vector<double>{}).empty());
  EXPECT_TRUE(laps_from_boundaries(std::vector<double>{3}).empty());
  EXPECT_EQ(laps_from_boundaries(std::vector<double>{0, 2.5, 7}),
            (std::vector<Lap>{{1, 0, 2.5, false}, {2, 2.5, 7, false}}));
}

TEST(GpsTrackPoints, KeepsOnlyValidFixes) {
  struct Fix {
    double lat, lng, valid;
    bool kept;
  };
  const Fix fixes[] = {
      {45.1, 6.2, 1, true},    {kLapsNaN, 6.2, 1, false},  {45.1, kLapsInf, 1, false},
      {90.0, 180.0, 1, true},  {-90.5, 6, 1, false},   {45, 180.5, 1, false},
      {0, 0, 1, false},        {0, 6.2, 1, true},      {45.1, 0, 1, true},
      {45.1, 6.2, 0.4, false}, {45.1, 6.2, 0.5, true}, {45.1, 6.2, kLapsNaN, false},
  };
  Dataset ds;
  std::vector<double> lat, lng, valid, times, want_t;
  std::vector<std::array<double, 2>> want_p;
  for (const Fix& f : fixes) {
    const double t = 0.1 * static_cast<double>(times.size());
    times.push_back(t);
    lat.push_back(f.lat);
    lng.push_back(f.lng);
    valid.push_back(f.valid);
    if (f.kept) {
      want_t.push_back(t);
      want_p.push_back({f.lat, f.lng});
    }
  }
  ds.time = to_samples(times);
  ds.channels = {laps_channel("gps_lat", lat), laps_channel("gps_lng", lng), laps_channel("gps_valid", valid)};
  TrackPoints track = gps_track_points(ds, "gps_lat", "gps_lng");
  EXPECT_EQ(track.times, want_t);
  EXPECT_EQ(track.points, want_p);

  // Without the flag every in-range fix counts; a flag shorter than the track drops the rest.
  ds.channels[2].name = "gps_valid_raw";
  EXPECT_EQ(gps_track_points(ds, "gps_lat", "gps_lng").times.size(), 7u);
  ds.channels[2] = laps_channel("gps_valid", {1, 1, 1, 1});
  EXPECT_EQ(gps_track_points(ds, "gps_lat", "gps_lng").times, (std::vector<double>{0.0, 0.1 * 3}));

  // Exact names only, and both channels needed.
  EXPECT_TRUE(gps_track_points(ds, "lat", "gps_lng").times.empty());
  ds.channels[0].name = "box:gps_lat";
  EXPECT_TRUE(gps_track_points(ds, "gps_lat", "gps_lng").points.empty());
}

TEST(GpsTrackPoints, DropsSpreadOverALongTrackKeepTheOrder) {
  // Long enough for several blocks of the parallel pass; fixes dropped at block-sized
  // strides and in a long hole, so kept fixes move across block borders.
  const std::size_t n = 300'000;
  Dataset ds = session(steps(0, static_cast<double>(n - 1), 1));
  std::vector<double> lat(n), lng(n), valid(n, 1.0);
  std::vector<double> want;
  for (std::size_t i = 0; i < n; ++i) {
    lat[i] = 45.0 + 1e-7 * static_cast<double>(i);
    lng[i] = 6.0;
    const bool hole = i >= 70'000 && i < 140'000;
    if (i % 65'537 == 3 || i % 7 == 0 || hole) valid[i] = 0.0;
    if (valid[i] >= 0.5) want.push_back(static_cast<double>(i));
  }
  ds.channels = {laps_channel("gps_lat", lat), laps_channel("gps_lng", lng), laps_channel("gps_valid", valid)};
  const TrackPoints track = gps_track_points(ds, "gps_lat", "gps_lng");
  ASSERT_EQ(track.times, want);
  for (std::size_t k = 0; k < want.size(); k += 997) {
    EXPECT_EQ(track.points[k][0], lat[static_cast<std::size_t>(want[k])]) << k;
  }
}

TEST(GpsTrackPoints, CalibratedAndResampledOntoTheLatitudeTimes) {
  Dataset ds = session(steps(0, 4, 1));
  ds.channels.push_back(laps_channel("lat", {451000000, 451000100, 451000200}));
  ds.channels[0].cal = ChannelCal{1e-7, 0.0, "deg"};
  ds.channels[0].time = Samples{0.5, 1.5, 2.5};
  // Longitude on the session's base (1 s) at 6 + t / 1000, validity flag switching off at 2 s.
  ds.channels.push_back(laps_channel("lng", {6.0, 6.001, 6.002, 6.003, 6.004}));
  ds.channels.push_back(laps_channel("gps_valid", {1, 1, 0, 0, 0}));
  const TrackPoints track = gps_track_points(ds, "lat", "lng");
  // At 0.5 s the flag resamples to 1, at 1.5 s to 0.5 (kept), at 2.5 s to 0.
  ASSERT_EQ(track.times, (std::vector<double>{0.5, 1.5}));
  EXPECT_NEAR(track.points[0][0], 45.1, 1e-12);
  EXPECT_NEAR(track.points[1][0], 45.10001, 1e-12);
  EXPECT_NEAR(track.points[0][1], 6.0005, 1e-12);
  EXPECT_NEAR(track.points[1][1], 6.0015, 1e-12);
}

TEST(CalibratedChannelValues, OwnBaseIsResampledAnEqualOneIsNot) {
  Dataset ds = session({0, 1, 2});
  ds.channels.push_back(laps_channel("a", {10, kLapsNaN, 30}));
  ds.channels[0].cal = ChannelCal{2.0, 1.0, ""};
  ds.channels.push_back(laps_channel("b", {0, 10}));
  ds.channels[1].time = Samples{0.5, 1.5};
  ds.channels.push_back(laps_channel("c", {5, 6, kLapsNaN}));
  ds.channels[2].time = Samples{0, 1, 2};  // a copy of the session's base

  const auto same = [](const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (std::isnan(want[i])) {
        EXPECT_TRUE(std::isnan(got[i])) << i;
      } else {
        EXPECT_DOUBLE_EQ(got[i], want[i]) << i;
      }
    }
  };
  same(calibrated_channel_values(ds, 0, ds.time), {21, kLapsNaN, 61});
  same(calibrated_channel_values(ds, 1, ds.time), {kLapsNaN, 5, kLapsNaN});
  // Resampling would lose the 6 next to the NaN; an equal base takes the values as they are.
  same(calibrated_channel_values(ds, 2, ds.time), {5, 6, kLapsNaN});
  same(calibrated_channel_values(ds, 0, std::vector<double>{0.5}), {kLapsNaN});
  EXPECT_TRUE(calibrated_channel_values(ds, 7, ds.time).empty());
}

TEST(GateCrossingTimes, GeometryOfTheStepAndTheLine) {
  // Steps from 1e-5° south to 1e-5° north of the gate (about 1.1 m each way) at the
  // given longitude offset (in units of 1e-6°; the gate reaches ±127).
  const auto crossing = [](double lng_offset, double south = -1.0, double north = 1.0) {
    const std::vector<double> t = {4.0, 5.0};
    const std::vector<std::array<double, 2>> p = {
        {kGateLat + south * 1e-5, kLng + lng_offset * 1e-6},
        {kGateLat + north * 1e-5, kLng + lng_offset * 1e-6}};
    return gate_crossing_times(t, p, kGate);
  };
  struct Case {
    const char* name;
    std::vector<double> got;
    std::vector<double> want;
  };
  const Case cases[] = {
      {"through the middle", crossing(0), {4.5}},
      {"a quarter of the step", crossing(0, -1, 3), {4.25}},
      {"near one end, inside", crossing(126), {4.5}},
      {"past one end", crossing(128), {}},
      {"past the other end", crossing(-128), {}},
      {"short of the line", crossing(0, -3, -1), {}},
      {"beyond the line", crossing(0, 1, 3), {}},
      {"ending on the line", crossing(0, -1, 0), {5.0}},
      {"starting on the line", crossing(0, 0, 1), {4.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.got.size(), c.want.size());
    for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_NEAR(c.got[i], c.want[i], 1e-9);
  }

  // Along the line (parallel), a single sample, and lists of unequal length: no crossing.
  const std::vector<double> t = {0, 1, 2};
  const std::vector<std::array<double, 2>> along = {
      {kGateLat, kLng - 1e-4}, {kGateLat, kLng}, {kGateLat, kLng + 1e-4}};
  EXPECT_TRUE(gate_crossing_times(t, along, kGate).empty());
  EXPECT_TRUE(gate_crossing_times(std::span(t).first(1), std::span(along).first(1), kGate).empty());
  EXPECT_TRUE(gate_crossing_times(t, std::span(along).first(2), kGate).empty());
}

// The crossing rule walked step by step, as it is stated, for checking the pass that sets
// far steps aside.
std::vector<double> step_by_step(const std::vector<double>& t,
                                 const std::vector<std::array<double, 2>>& p, const GateConfig& g) {
  std::vector<double> out;
  const double lat0 = (g.a[0] + g.b[0]) / 2, lng0 = (g.a[1] + g.b[1]) / 2;
  const double kx = 111320.0 * std::cos(lat0 * (3.14159265358979323846 / 180.0));
  const auto x = [&](const std::array<double, 2>& q) { return (q[1] - lng0) * kx; };
  const auto y = [&](const std::array<double, 2>& q) { return (q[0] - lat0) * 110574.0; };
  const double ax = x(g.a), ay = y(g.a), dx = x(g.b) - ax, dy = y(g.b) - ay;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const double sx = x(p[i + 1]) - x(p[i]), sy = y(p[i + 1]) - y(p[i]);
    const double den = dx * sy - dy * sx;
    if (std::abs(den) <= 1e-12) continue;
    const double apx = ax - x(p[i]), apy = ay - y(p[i]);
    const double u = (dx * apy - dy * apx) / den;
    const double w = (sx * apy - sy * apx) / den;
    if (u >= 0 && u <= 1 && w >= 0 && w <= 1) out.push_back(t[i] + u * (t[i + 1] - t[i]));
  }
  return out;
}

TEST(GateCrossingTimes, SameCrossingsAsTheStepByStepWalk) {
  // Random walks around the gate: long and short steps, repeated fixes, runs along the
  // line, holes of NaN, fixes exactly on the line and its ends, and lines far away.
  std::mt19937_64 rng(7);
  std::normal_distribution<double> jitter(0.0, 1.0);
  std::uniform_int_distribution<int> pick(0, 19);
  for (const double step_deg : {2e-6, 3e-5, 4e-4}) {
    for (const double gate_scale : {0.02, 1.0, 50.0}) {
      SCOPED_TRACE(::testing::Message() << step_deg << " " << gate_scale);
      const GateConfig g{{kGateLat, kLng - 1.27e-4 * gate_scale},
                         {kGateLat + 3e-5 * gate_scale, kLng + 1.27e-4 * gate_scale}};
      std::vector<double> t;
      std::vector<std::array<double, 2>> p;
      std::array<double, 2> at = {kGateLat - 2e-4, kLng};
      for (std::size_t i = 0; i < 20000; ++i) {
        const int kind = pick(rng);
        if (kind == 0 && !p.empty()) {
          p.push_back(p.back());  // a repeated fix
        } else if (kind == 1) {
          p.push_back({kLapsNaN, at[1]});
        } else if (kind == 2) {
          p.push_back(i % 2 ? g.a : g.b);  // on an end of the line
        } else if (kind == 3) {
          const double f = std::abs(jitter(rng)) / 4;  // on the line itself
          p.push_back({g.a[0] + f * (g.b[0] - g.a[0]), g.a[1] + f * (g.b[1] - g.a[1])});
        } else {
          // Pulled back towards the gate so the walk keeps meeting it.
          at[0] += step_deg * jitter(rng) - 0.01 * (at[0] - kGateLat);
          at[1] += step_deg * jitter(rng) - 0.01 * (at[1] - kLng);
          p.push_back(at);
        }
        t.push_back(0.05 * static_cast<double>(i));
      }
      const std::vector<double> want = step_by_step(t, p, g);
      EXPECT_FALSE(want.empty());
      EXPECT_EQ(gate_crossing_times(t, p, g), want);
      // Far from the track: nothing, whatever the pre-check decides.
      const GateConfig far{{kGateLat + 1, kLng}, {kGateLat + 1, kLng + 1e-3}};
      EXPECT_EQ(gate_crossing_times(t, p, far), step_by_step(t, p, far));
    }
  }
}

// North for 50 s and back south for 50 s at 1e-5° a second: a line across the meridian at
// h seconds of the way out is crossed at h and at 100 − h.
TrackPoints there_and_back() {
  TrackPoints track;
  for (double t : steps(0, 100, 1)) {
    track.times.push_back(t);
    track.points.push_back({kGateLat + 1e-5 * (t <= 50 ? t : 100 - t), kLng});
  }
  return track;
}

Seg laps_line_at(double h) {
  const double lat = kGateLat + 1e-5 * h;
  return Seg{{lat, kLng - 1e-4}, {lat, kLng + 1e-4}};
}

void expect_sectors(const std::vector<std::vector<double>>& got,
                    const std::vector<std::vector<double>>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(got[i].size(), want[i].size());
    for (std::size_t k = 0; k < want[i].size(); ++k) EXPECT_NEAR(got[i][k], want[i][k], 1e-8);
  }
}

TEST(LapSectors, FirstCrossingOfEachLineInsideTheLap) {
  const TrackPoints track = there_and_back();
  const std::vector<Lap> thirds = {{1, 0, 30, false}, {2, 30, 60, false}, {3, 60, 100, false}};
  const std::vector<Lap> whole = {{1, 0, 100, false}};
  // A lap boundary placed exactly on a crossing, as a gate at the same place would put it.
  const double c =
      gate_crossing_times(track.times, track.points, {laps_line_at(20.5).a, laps_line_at(20.5).b})[0];
  const std::vector<Lap> at_crossing = {{1, 0, c, false}, {2, c, 100, false}};

  struct Case {
    const char* name;
    std::span<const Lap> laps;
    std::vector<Seg> splits;
    std::vector<std::vector<double>> sectors;
  };
  const Case cases[] = {
      {"no split line", thirds, {}, {{30}, {30}, {40}}},
      {"one line, crossed in two laps", thirds, {laps_line_at(20.5)}, {{20.5, 9.5}, {30}, {19.5, 20.5}}},
      {"lines listed out of time order",
       thirds,
       {laps_line_at(25.5), laps_line_at(10.5)},
       {{10.5, 15, 4.5}, {30}, {14.5, 15, 10.5}}},
      {"crossed twice in one lap: the first only", whole, {laps_line_at(20.5)}, {{20.5, 79.5}}},
      {"never crossed", whole, {laps_line_at(70)}, {{100}}},
      {"crossing at the lap start or end is not used",
       at_crossing,
       {laps_line_at(20.5)},
       {{c}, {79.5 - c, 20.5}}},
      {"no lap", {}, {laps_line_at(20.5)}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    expect_sectors(compute_lap_sectors(k.laps, k.splits, track), k.sectors);
  }
}

TEST(LapSectors, SessionOverloadReadsTheNamedTrack) {
  Dataset ds = session(there_and_back().times);
  std::vector<double> lat;
  for (const auto& p : there_and_back().points) lat.push_back(p[0]);
  ds.channels = {laps_channel("lat", lat), laps_channel("lng", std::vector<double>(lat.size(), kLng))};
  const std::vector<Lap> laps = {{1, 0, 30, false}, {2, 30, 100, false}};
  const std::vector<Seg> splits = {laps_line_at(20.5)};
  expect_sectors(compute_lap_sectors(ds, laps, splits, "lat", "lng"), {{20.5, 9.5}, {49.5, 20.5}});
  // Without the track the lines cross nothing; without lines no track is needed.
  expect_sectors(compute_lap_sectors(ds, laps, splits, "gps_lat", "gps_lng"), {{30}, {70}});
  expect_sectors(compute_lap_sectors(ds, laps, {}, "gps_lat", "gps_lng"), {{30}, {70}});
  EXPECT_TRUE(compute_lap_sectors(ds, {}, splits, "lat", "lng").empty());
}

TEST(LapTopSpeeds, HighestFiniteSpeedInsideEachLap) {
  const std::vector<Lap> laps = {
      {1, 0, 4, false}, {2, 4, 8, false}, {3, 8, 10, false}, {4, 20, 30, false}};
  const std::vector<double> speeds = {10, 50, 20, 30, 60, 40, 45, 44, kLapsNaN, kLapsNaN, kLapsNaN};
  const auto top = [&](std::vector<Channel> channels) {
    Dataset ds = session(steps(0, 10, 1));
    ds.channels = std::move(channels);
    return lap_top_speeds(ds, laps);
  };
  Channel doubled = laps_channel("gps_speed_kmh", speeds);
  doubled.cal = ChannelCal{2.0, 0.0, "km/h"};
  Channel own = laps_channel("gps_speed_kmh", {70, 80});
  own.time = Samples{9, 25};
  Channel short_values = laps_channel("gps_speed_kmh", {1, 2, 3, 4, 5, 99});
  Channel no_time = laps_channel("gps_speed_kmh", {1, 2});
  no_time.time = Samples{};

  struct Case {
    const char* name;
    std::vector<double> got;
    std::vector<double> want;
  };
  // The sample at 4 s belongs to both laps that it bounds.
  const std::vector<double> plain = {60, 60, kLapsNaN, kLapsNaN};
  const Case cases[] = {
      {"gps_speed_kmh", top({laps_channel("gps_speed_kmh", speeds)}), plain},
      {"merged prefix", top({laps_channel("box:gps_speed_kmh", speeds)}), plain},
      {"fused speed", top({laps_channel("fus_speed_kmh", speeds)}), plain},
      {"speed_kmh last", top({laps_channel("speed_kmh", speeds)}), plain},
      {"gps_speed_kmh before speed_kmh",
       top({laps_channel("speed_kmh", std::vector<double>(11, 1.0)), laps_channel("gps_speed_kmh", speeds)}),
       plain},
      {"calibrated", top({doubled}), {120, 120, kLapsNaN, kLapsNaN}},
      {"own time base", top({own}), {kLapsNaN, kLapsNaN, 70, 80}},
      {"values shorter than the times", top({short_values}), {5, 99, kLapsNaN, kLapsNaN}},
      {"empty time base", top({no_time}), {kLapsNaN, kLapsNaN, kLapsNaN, kLapsNaN}},
      {"plain speed is not a speed channel", top({laps_channel("speed", speeds)}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.got.size(), c.want.size());
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      if (std::isnan(c.want[i])) {
        EXPECT_TRUE(std::isnan(c.got[i])) << i;
      } else {
        EXPECT_EQ(c.got[i], c.want[i]) << i;
      }
    }
  }
  Dataset ds = session(steps(0, 10, 1));
  ds.channels = {laps_channel("gps_speed_kmh", speeds)};
  EXPECT_TRUE(lap_top_speeds(ds, {}).empty());
}

}  // namespace
}  // namespace vexo
