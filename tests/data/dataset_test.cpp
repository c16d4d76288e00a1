/*
 * Checks how channels are found by name, how a sample rate is derived from times, and how computed
 * channels enter a Dataset. The tests build their data in memory, with named() for channels that
 * have only a name and ramp() for evenly spaced times. The is_virtual flag links the last group: a
 * computed channel may replace an earlier one that carries it, while a channel without it keeps
 * its place and values.
 */
#include "data/dataset.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/samples_compare.h"

namespace vexo {
namespace {

Dataset named(std::initializer_list<const char*> names) {
  Dataset ds;
  for (const char* n : names) ds.channels.push_back(Channel{.name = n});
  return ds;
}

TEST(FindChannel, ExactMatchWinsWhereverItStands) {
  auto ds = named({"VBOX:gps_speed_kmh", "gps_speed_kmh"});
  EXPECT_EQ(find_channel(ds, "gps_speed_kmh"), 1u);
}

// With several suffix matches the first channel wins, so "speed" gives index 0. The suffix may
// itself hold a colon: both "y" and "x:y" find "src:x:y".
TEST(FindChannel, SuffixMustFollowAColon) {
  auto ds = named({"A:speed", "B:speed", "src:x:y"});
  EXPECT_EQ(find_channel(ds, "speed"), 0u);
  EXPECT_EQ(find_channel(ds, "eed"), std::nullopt);
  EXPECT_EQ(find_channel_exact(ds, "speed"), std::nullopt);
  EXPECT_EQ(find_channel(ds, "y"), 2u);
  EXPECT_EQ(find_channel(ds, "x:y"), 2u);
}

Samples ramp(std::size_t n, double step, double start = 0.0) {
  Samples t(n);
  for (std::size_t i = 0; i < n; ++i) t[i] = start + static_cast<double>(i) * step;
  return t;
}

TEST(SampleRate, MedianOfCentralSteps) {
  Dataset ds;
  ds.time = ramp(1000, 0.01);
  ds.channels.push_back(Channel{.name = "a"});
  EXPECT_NEAR(channel_sample_rate(ds, ds.channels[0]), 100.0, 1e-6);

  // A pause of an hour inside the examined window does not move the median.
  Dataset paused;
  paused.time = ramp(200, 0.1);
  // One step of 3600.1 s now stands among 198 of 0.1 s. The median stays at 0.1 s, or 10 Hz, where
  // a mean would give about 0.055 Hz.
  for (std::size_t i = 100; i < paused.time.size(); ++i) paused.time[i] += 3600.0;
  paused.channels.push_back(Channel{.name = "a"});
  EXPECT_NEAR(channel_sample_rate(paused, paused.channels[0]), 10.0, 1e-6);

  // The channel's own times are used, not the dataset's.
  Channel own{.name = "b"};
  own.time = ramp(50, 0.05);
  EXPECT_NEAR(channel_sample_rate(ds, own), 20.0, 1e-6);
}

TEST(SampleRate, UnknownGivesZero) {
  Dataset ds;
  Channel ch{.name = "a"};
  EXPECT_EQ(channel_sample_rate(ds, ch), 0.0);
  ds.time = {1.0};
  EXPECT_EQ(channel_sample_rate(ds, ch), 0.0);
  // Equal times make the median step 0, which must not end in a division by zero.
  ds.time = {2.0, 2.0, 2.0, 2.0};
  EXPECT_EQ(channel_sample_rate(ds, ch), 0.0);
  ds.time = {0.0, NAN, NAN};
  EXPECT_EQ(channel_sample_rate(ds, ch), 0.0);
}

TEST(SetComputedChannel, ReplacesDataKeepsUserSettings) {
  Dataset ds;
  set_computed_channel(ds, "distance", {1, 2}, std::nullopt, "m");
  ASSERT_EQ(ds.channels.size(), 1u);
  ds.channels[0].cal = ChannelCal{2.0, 0.0, "m"};
  set_computed_channel(ds, "distance", {3, 4, 5}, std::nullopt, "km");
  ASSERT_EQ(ds.channels.size(), 1u);
  EXPECT_EQ(ds.channels[0].values, (std::vector<double>{3, 4, 5}));
  // The calibration set by the user outlives the new data, and its unit stays "m" although the
  // second call passes "km".
  EXPECT_EQ(ds.channels[0].cal, (ChannelCal{2.0, 0.0, "m"}));

  set_computed_channel(ds, "plain", {1}, std::nullopt, "");
  EXPECT_FALSE(ds.channels.back().cal.has_value());
  EXPECT_TRUE(ds.channels.back().is_virtual);
}

TEST(SetComputedChannel, NeverTouchesAChannelFromTheFile) {
  auto ds = named({"distance"});
  ds.channels[0].values = {9};
  set_computed_channel(ds, "distance", {1}, std::nullopt, "m");
  ASSERT_EQ(ds.channels.size(), 2u);
  EXPECT_EQ(ds.channels[0].values, std::vector<double>{9});
  EXPECT_TRUE(ds.channels[1].is_virtual);
  EXPECT_EQ(find_channel(ds, "distance"), 0u);
}

TEST(AppendChannels, ReplacesEarlierComputedFusedChannelsOnly) {
  auto ds = named({"fused_lat", "speed"});  // fused_lat read from a file
  append_channels(ds, {Channel{.name = "fused_x", .is_virtual = true}});
  // fused_x goes although its name differs from the new channel's, while fused_lat stays because
  // it is not virtual.
  append_channels(ds, {Channel{.name = "fused_y", .is_virtual = true}});
  ASSERT_EQ(ds.channels.size(), 3u);
  EXPECT_EQ(ds.channels[0].name, "fused_lat");
  EXPECT_EQ(ds.channels[1].name, "speed");
  EXPECT_EQ(ds.channels[2].name, "fused_y");
}

TEST(PairedLength, ShorterOfValuesAndTimes) {
  Dataset ds;
  ds.time = {0, 1, 2};
  Channel ch{.name = "a", .values = {1, 2, 3, 4, 5}};
  EXPECT_EQ(paired_length(ds, ch), 3u);
  ch.values = {1};
  EXPECT_EQ(paired_length(ds, ch), 1u);
}

}  // namespace
}  // namespace vexo
