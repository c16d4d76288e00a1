// Crossings read straight off the position channels against those of the written-out track:
// the same steps between kept fixes, so the same times to the bit, whatever the validity
// rule drops and wherever the blocks of the parallel pass cut the samples.

#include "analysis/track_crossings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/laps.h"
#include "analysis/line_crossings.h"

namespace vexo {
namespace {

constexpr double kCrossingsNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLat = 45.0;
constexpr double kCrossingsLng = 6.0;
constexpr double kCrossingsDt = 0.05;
// Several blocks of the parallel pass (2^16 samples each).
constexpr std::size_t kSamples = 200'000;
// Samples dropped around the first block border; the track swings from one side of the
// lines to the other across the hole, so only a step spanning it can cross there.
constexpr std::size_t kHoleFrom = 65'500;
constexpr std::size_t kHoleTo = 65'600;
// Samples dropped over the whole third block and beyond.
constexpr std::size_t kLongHoleFrom = 131'000;
constexpr std::size_t kLongHoleTo = 200'000;

Channel crossings_channel(std::string name, std::vector<double> values) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = to_samples(values);
  return ch;
}

// Lines across the meridian at 45° N and 1.5e-4° south and 1e-4° north of it, and one the
// track never comes near.
std::vector<Seg> lines() {
  const auto across = [](double dlat) {
    return Seg{{kLat + dlat, kCrossingsLng - 1.27e-4}, {kLat + dlat, kCrossingsLng + 1.27e-4}};
  };
  return {across(0.0), across(-1.5e-4), across(1e-4), Seg{{kLat + 1, kCrossingsLng}, {kLat + 1, kCrossingsLng + 1}}};
}

// A track swinging north and south across the lines every 60 samples with some noise, on the
// session's time base.
Dataset swinging_session() {
  std::mt19937_64 rng(11);
  std::normal_distribution<double> noise(0.0, 1e-6);
  Dataset ds;
  std::vector<double> lat(kSamples), lng(kSamples);
  ds.time.resize(kSamples);
  for (std::size_t i = 0; i < kSamples; ++i) {
    ds.time[i] = kCrossingsDt * static_cast<double>(i);
    const double phase = 2 * std::numbers::pi * static_cast<double>(i) / 60.0;
    lat[i] = kLat + 2e-4 * std::sin(phase) + noise(rng);
    lng[i] = kCrossingsLng + 3e-5 * std::cos(0.7 * phase) + noise(rng);
  }
  ds.channels = {crossings_channel("gps_lat", lat), crossings_channel("gps_lng", lng)};
  return ds;
}

// A validity flag off in both holes and for one sample in ten elsewhere, away from the
// first hole's edges.
std::vector<double> valid_flags(std::size_t n) {
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<int> pick(0, 9);
  std::vector<double> valid(n, 1.0);
  for (std::size_t i = 0; i < n; ++i) {
    const bool hole = (i >= kHoleFrom && i < kHoleTo) || (i >= kLongHoleFrom && i < kLongHoleTo);
    const bool near_edge = i + 3 >= kHoleFrom && i < kHoleTo + 3;
    if (hole || (!near_edge && pick(rng) == 0)) valid[i] = 0.0;
  }
  return valid;
}

struct CrossingsCase {
  const char* what;
  std::function<void(Dataset&)> make;
  bool crosses_in_hole = false;  // a crossing timed inside the first hole is expected
};

TEST(TrackCrossings, SameAsTheWrittenOutTrack) {
  const CrossingsCase cases[] = {
      {"every fix kept", [](Dataset&) {}},
      {"validity gaps across block borders",
       [](Dataset& ds) {
         ds.channels.push_back(crossings_channel("gps_valid", valid_flags(kSamples)));
       },
       true},
      {"(0, 0), out-of-range and non-finite fixes",
       [](Dataset& ds) {
         Samples& lat = ds.channels[0].values;
         Samples& lng = ds.channels[1].values;
         for (std::size_t i = kHoleFrom; i < kHoleTo; ++i) lat[i] = lng[i] = 0.0;
         for (std::size_t i = 17; i < kSamples; i += 41) lat[i] = 91.0;
         for (std::size_t i = 29; i < kSamples; i += 53) lng[i] = kCrossingsNaN;
         for (std::size_t i = 31; i < kSamples; i += 67) lng[i] = -181.0;
       },
       true},
      {"validity flag shorter than the track",
       [](Dataset& ds) {
         std::vector<double> valid = valid_flags(kSamples);
         valid.resize(100'000);  // ends inside the second block
         ds.channels.push_back(crossings_channel("gps_valid", valid));
       },
       true},
      {"calibrated latitude and validity",
       [](Dataset& ds) {
         for (double& v : ds.channels[0].values) v = std::round((v - 40.0) * 1e7);
         ds.channels[0].cal = ChannelCal{1e-7, 40.0, "deg"};
         std::vector<double> valid = valid_flags(kSamples);
         for (double& v : valid) v = v * 2 - 1;  // −1 or 1, read as 0 or 1
         ds.channels.push_back(crossings_channel("gps_valid", valid));
         ds.channels.back().cal = ChannelCal{0.5, 0.5, ""};
       },
       true},
      {"longitude on its own time base",
       [](Dataset& ds) {
         Channel& lng = ds.channels[1];
         std::vector<double> own, values;
         for (std::size_t i = 0; i < kSamples; i += 3) {
           own.push_back(ds.time[i] + 0.01);
           values.push_back(lng.values[i]);
         }
         lng.time = to_samples(own);
         lng.values = to_samples(values);
         ds.channels.push_back(crossings_channel("gps_valid", valid_flags(kSamples)));
       },
       true},
      {"validity flag on its own time base",
       [](Dataset& ds) {
         Channel valid = crossings_channel("gps_valid", valid_flags(kSamples / 2));
         std::vector<double> own(kSamples / 2);
         for (std::size_t i = 0; i < own.size(); ++i)
           own[i] = 2 * kCrossingsDt * static_cast<double>(i);
         valid.time = to_samples(own);
         ds.channels.push_back(std::move(valid));
       }},
      {"latitude on its own, shorter time base",
       [](Dataset& ds) {
         Channel& lat = ds.channels[0];
         lat.values.resize(150'000, 0.0);
         lat.time = Samples(ds.time.begin(), ds.time.begin() + 150'000);
         ds.channels.push_back(crossings_channel("gps_valid", valid_flags(kSamples)));
       },
       true},
  };
  const std::vector<Seg> all = lines();
  for (const CrossingsCase& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset ds = swinging_session();
    c.make(ds);
    const TrackPoints track = gps_track_points(ds, "gps_lat", "gps_lng");
    const auto want = crossings_of_lines(track.times, track.points, all);
    const auto got = track_crossings(ds, "gps_lat", "gps_lng", all);
    ASSERT_EQ(got.size(), all.size());
    EXPECT_GT(want[0].size(), 1000u);
    EXPECT_TRUE(want[3].empty());
    EXPECT_EQ(got, want);
    if (c.crosses_in_hole) {
      const double from = ds.time[kHoleFrom - 1], to = ds.time[kHoleTo];
      EXPECT_TRUE(
          std::any_of(got[0].begin(), got[0].end(), [&](double t) { return t > from && t < to; }));
    }
  }
}

TEST(TrackCrossings, NoLineOrNoPositionChannel) {
  const Dataset ds = swinging_session();
  EXPECT_TRUE(track_crossings(ds, "gps_lat", "gps_lng", {}).empty());
  const std::vector<Seg> all = lines();
  // Exact names only, as the track reads them: a merged source's prefix is not looked past.
  for (const auto& [lat, lng] :
       {std::pair{"lat", "gps_lng"}, std::pair{"gps_lat", "box:gps_lng"}}) {
    const auto got = track_crossings(ds, lat, lng, all);
    ASSERT_EQ(got.size(), all.size());
    for (const auto& line : got) EXPECT_TRUE(line.empty());
  }
  // One kept fix makes no step.
  Dataset single = swinging_session();
  single.channels.push_back(crossings_channel("gps_valid", std::vector<double>(1, 1.0)));
  for (const auto& line : track_crossings(single, "gps_lat", "gps_lng", all)) {
    EXPECT_TRUE(line.empty());
  }
}

// The recomputation's path (one pass for the gate and the split lines, the laps and sectors
// taking its crossings) against the path through the written-out track.
TEST(LapCrossings, LapsAndSectorsAsFromTheTrack) {
  Dataset ds = swinging_session();
  ds.channels.push_back(crossings_channel("gps_valid", valid_flags(kSamples)));
  const std::vector<Seg> all = lines();
  const std::vector<Seg> splits(all.begin() + 1, all.end());
  LapConfig config;
  config.gate = GateConfig{all[0].a, all[0].b};
  config.min_lap_s = 20;
  config.lap0 = Lap0Config{2, 10};  // no speed channel: the GPS speed reads the track
  const TrackPoints track = gps_track_points(ds, "gps_lat", "gps_lng");

  const LapCrossings found = lap_crossings(ds, config.gate, splits, "gps_lat", "gps_lng");
  ASSERT_EQ(found.splits.size(), splits.size());
  const std::vector<Lap> laps = compute_laps(ds, config, found.gate, "gps_lat", "gps_lng");
  ASSERT_GT(laps.size(), 10u);
  EXPECT_EQ(laps, compute_laps(ds, config, track));
  EXPECT_EQ(compute_lap_sectors(laps, found.splits), compute_lap_sectors(laps, splits, track));

  // Without a gate the gate's list stays empty and the split lines keep their order.
  const LapCrossings no_gate = lap_crossings(ds, std::nullopt, splits, "gps_lat", "gps_lng");
  EXPECT_TRUE(no_gate.gate.empty());
  EXPECT_EQ(no_gate.splits, found.splits);
  // Crossings handed in without a gate in the settings cut nothing.
  LapConfig manual_only;
  manual_only.manual = {100.0};
  EXPECT_EQ(compute_laps(ds, manual_only, found.gate, "gps_lat", "gps_lng").size(), 2u);
}

}  // namespace
}  // namespace vexo
