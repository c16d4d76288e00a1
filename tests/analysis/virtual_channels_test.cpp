// Recomputation of formula channels: the order among formulas that read each other, cycles,
// missing channels, the master time base, and how sources are calibrated, filtered and brought
// onto it (taken as they are only from the very same stored time list).
#include "analysis/virtual_channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "analysis/dsp.h"
#include "analysis/resample.h"
#include "testing/samples_compare.h"

namespace vexo {
namespace {

constexpr double kVcNaN = std::numeric_limits<double>::quiet_NaN();

Samples vc_ramp(std::size_t n, double step, double start = 0.0) {
  Samples v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = start + step * static_cast<double>(i);
  return v;
}

Channel vc_formula(std::string name, std::string text) {
  Channel ch;
  ch.name = std::move(name);
  ch.formula = std::move(text);
  ch.is_virtual = true;
  return ch;
}

// A dataset on times 0, 0.1, … with channel "x" = 0, 1, 2, …
Dataset vc_dataset(std::size_t n = 5) {
  Dataset ds;
  ds.time = vc_ramp(n, 0.1);
  ds.channels.push_back(Channel{.name = "x", .values = vc_ramp(n, 1.0)});
  return ds;
}

std::size_t vc_nan_count(std::span<const double> v) {
  std::size_t n = 0;
  for (double x : v) n += std::isnan(x) ? 1 : 0;
  return n;
}

TEST(VirtualChannels, DatasetWithoutFormulasIsLeftAlone) {
  Dataset ds = vc_dataset();
  const Dataset before = ds;
  EXPECT_TRUE(formula_channel_indices(ds).empty());
  EXPECT_TRUE(recompute_virtual_channels(ds).empty());
  EXPECT_EQ(ds, before);
}

TEST(VirtualChannels, FormulaReadByAnotherIsComputedFirstAndCyclesAreCut) {
  {
    // A = B * 2 stands before B = x + 1: B first, then A from the new B.
    Dataset ds = vc_dataset(4);
    ds.channels.push_back(vc_formula("A", "B * 2"));
    ds.channels.push_back(vc_formula("B", "x + 1"));
    EXPECT_EQ(formula_channel_indices(ds), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(recompute_virtual_channels(ds), (std::vector<std::size_t>{2, 1}));
    EXPECT_EQ(ds.channels[2].values, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(ds.channels[1].values, (std::vector<double>{2, 4, 6, 8}));
  }
  {
    // A = B + 1 and B = A + 1: B reads the previous A, then A the new B; each once.
    Dataset ds = vc_dataset(3);
    ds.channels.push_back(vc_formula("A", "B + 1"));
    ds.channels.push_back(vc_formula("B", "A + 1"));
    ds.channels[1].values = {10, 20, 30};
    EXPECT_EQ(recompute_virtual_channels(ds), (std::vector<std::size_t>{2, 1}));
    EXPECT_EQ(ds.channels[2].values, (std::vector<double>{11, 21, 31}));
    EXPECT_EQ(ds.channels[1].values, (std::vector<double>{12, 22, 32}));
  }
  {
    // A chain longer than any call stack would allow, written backwards in the table.
    Dataset ds = vc_dataset(2);
    constexpr std::size_t kLinks = 5000;
    for (std::size_t k = 0; k < kLinks; ++k) {
      const std::string next = k + 1 < kLinks ? "c" + std::to_string(k + 1) : "x";
      ds.channels.push_back(vc_formula("c" + std::to_string(k), next + " + 1"));
    }
    const auto order = recompute_virtual_channels(ds);
    ASSERT_EQ(order.size(), kLinks);
    EXPECT_EQ(order.front(), kLinks);  // the last link, which reads x
    EXPECT_EQ(ds.channels[1].values, (std::vector<double>{kLinks, kLinks + 1.0}));
  }
}

TEST(VirtualChannels, MissingChannelGivesNaNOnTheDatasetTimeUntilItComesBack) {
  Dataset ds = vc_dataset(4);
  ds.channels.push_back(vc_formula("f", "y * 2"));
  ds.channels[1].values = {1, 2};
  ds.channels[1].time = Samples{0.0, 5.0};
  ds.channels[1].cal = ChannelCal{2.0, 1.0, "bar"};
  EXPECT_EQ(recompute_virtual_channels(ds), (std::vector<std::size_t>{1}));
  EXPECT_EQ(ds.channels[1].values.size(), 4u);
  EXPECT_EQ(vc_nan_count(ds.channels[1].values), 4u);
  EXPECT_FALSE(ds.channels[1].time.has_value());
  EXPECT_EQ(ds.channels[1].cal, (ChannelCal{2.0, 1.0, "bar"}));
  EXPECT_EQ(ds.channels[1].formula, "y * 2");

  ds.channels.push_back(Channel{.name = "y", .values = {3, 4, 5, 6}});
  recompute_virtual_channels(ds);
  EXPECT_EQ(ds.channels[1].values, (std::vector<double>{6, 8, 10, 12}));
}

TEST(VirtualChannels, MasterIsTheDensestReferenceAndTheLaterOneOnTies) {
  // acc_x: 1000 samples at 1 kHz on its own times from 1.5 s; gps_speed_kmh: 200 samples on
  // the dataset's 100 Hz time base from 0 s.
  Dataset ds;
  ds.time = vc_ramp(200, 0.01);
  Channel acc{.name = "acc_x", .values = Samples(1000, 1.0)};
  acc.time = vc_ramp(1000, 0.001, 1.5);
  ds.channels.push_back(acc);
  ds.channels.push_back(Channel{.name = "gps_speed_kmh", .values = vc_ramp(200, 1.0)});
  ds.channels.push_back(vc_formula("f", "gps_speed_kmh + acc_x"));
  recompute_virtual_channels(ds);
  const Channel& f = ds.channels[2];
  ASSERT_EQ(f.values.size(), 1000u);
  ASSERT_TRUE(f.time.has_value());
  EXPECT_EQ(*f.time, *ds.channels[0].time);
  // Shared with the master rather than copied: the same times cost no second array.
  EXPECT_TRUE(f.time.shares_storage_with(ds.channels[0].time));
  const std::vector<double> speed_on_acc =
      resample_linear(ds.time, ds.channels[1].values, *acc.time);
  for (std::size_t i = 0; i < 1000; ++i) {
    if (std::isnan(speed_on_acc[i])) {
      EXPECT_TRUE(std::isnan(f.values[i])) << i;
    } else {
      EXPECT_DOUBLE_EQ(f.values[i], speed_on_acc[i] + 1.0) << i;
    }
  }
  // The speed ends at 1.99 s: acc_x's later times have no speed.
  EXPECT_TRUE(std::isnan(f.values.back()));
  EXPECT_FALSE(std::isnan(f.values.front()));

  // Equal counts: the channel named later in the text is the master, whatever the table says.
  Dataset tie;
  tie.time = vc_ramp(3, 1.0);
  Channel p{.name = "p", .values = {1, 2, 3}};
  p.time = Samples{0.0, 1.0, 2.0};
  Channel q{.name = "q", .values = {4, 5, 6}};
  q.time = Samples{10.0, 11.0, 12.0};
  tie.channels = {p, q, vc_formula("pq", "q + p"), vc_formula("qp", "p * q")};
  recompute_virtual_channels(tie);
  EXPECT_EQ(tie.channels[2].time, p.time);
  EXPECT_EQ(tie.channels[3].time, q.time);
}

TEST(VirtualChannels, FormulasWithoutChannelsLiveOnTheDatasetTimeBase) {
  Dataset ds = vc_dataset(3);
  ds.channels[0].values = {1, 2, 6};
  ds.channels[0].time = Samples{0.0, 1.0, 2.0, 3.0};  // a longer own time base
  ds.channels.push_back(vc_formula("five", "5"));
  ds.channels.push_back(vc_formula("mean", "chavg(x)"));
  ds.channels.push_back(vc_formula("clock", "t * 10"));
  ds.channels[1].time = Samples{7.0};
  recompute_virtual_channels(ds);
  EXPECT_EQ(ds.channels[1].values, (std::vector<double>{5, 5, 5}));
  EXPECT_FALSE(ds.channels[1].time.has_value());
  // x's own times are the master's: four of them, the last value missing.
  ASSERT_EQ(ds.channels[2].values.size(), 4u);
  for (double v : ds.channels[2].values) EXPECT_DOUBLE_EQ(v, 3.0);
  EXPECT_EQ(ds.channels[2].time, ds.channels[0].time);
  ASSERT_EQ(ds.channels[3].values.size(), 3u);
  EXPECT_DOUBLE_EQ(ds.channels[3].values[2], 2.0);
}

TEST(VirtualChannels, SourcesAreReadCalibratedAndFiltered) {
  Dataset ds = vc_dataset(2);
  ds.channels[0].values = {0, 1};
  ds.channels[0].cal = ChannelCal{2.0, 1.0, ""};
  ds.channels.push_back(vc_formula("f", "x"));
  // A formula channel's own unit-only calibration does not touch what it computes.
  ds.channels[1].cal = ChannelCal{1.0, 0.0, "km/h"};
  recompute_virtual_channels(ds);
  EXPECT_EQ(ds.channels[1].values, (std::vector<double>{1, 3}));

  Dataset smooth = vc_dataset(50);
  for (std::size_t i = 0; i < 50; ++i) smooth.channels[0].values[i] = (i % 2 == 0) ? 0.0 : 10.0;
  smooth.channels[0].filter = FilterMovingAverage{300.0};
  smooth.channels.push_back(vc_formula("f", "x + 0"));
  // A second formula reads the first calibrated again: the computed values are its raw ones.
  smooth.channels[1].cal = ChannelCal{2.0, 0.0, ""};
  smooth.channels.push_back(vc_formula("h", "f"));
  recompute_virtual_channels(smooth);
  const std::vector<double> expected =
      moving_average_filter(smooth.time, smooth.channels[0].values, 300.0);
  ASSERT_EQ(smooth.channels[1].values.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(smooth.channels[1].values[i], expected[i]) << i;
    EXPECT_DOUBLE_EQ(smooth.channels[2].values[i], 2.0 * expected[i]) << i;
  }
  EXPECT_GT(expected[10], 0.0);
  EXPECT_LT(expected[10], 10.0);
}

// A time base is the master's only when it is the same stored list: equal contents in another
// list are interpolated, and the same list is taken as it is, cut or padded.
TEST(VirtualChannels, TimeBaseIdentityIsStorageNotContents) {
  // Master on the dataset's time base; "short" on it too, with fewer values and a gap; "copy"
  // has its own list equal to the dataset's.
  Dataset ds;
  ds.time = vc_ramp(8, 0.5);
  ds.channels.push_back(Channel{.name = "m", .values = vc_ramp(8, 1.0)});
  ds.channels.push_back(Channel{.name = "short", .values = {1, 2, kVcNaN, 4, 5, 6}});
  Channel copy{.name = "copy", .values = {1, 2, kVcNaN, 4, 5, 6, 7, 8}};
  copy.time = ds.time;
  ds.channels.push_back(copy);
  ds.channels.push_back(vc_formula("pad", "m * 0 + short"));
  ds.channels.push_back(vc_formula("interp", "copy + m * 0"));
  recompute_virtual_channels(ds);
  const Samples& pad = ds.channels[3].values;
  ASSERT_EQ(pad.size(), 8u);
  EXPECT_EQ(pad[1], 2.0);
  EXPECT_TRUE(std::isnan(pad[2]));
  EXPECT_EQ(pad[3], 4.0);
  EXPECT_EQ(pad[5], 6.0);
  EXPECT_TRUE(std::isnan(pad[6]));
  EXPECT_TRUE(std::isnan(pad[7]));
  const std::vector<double> resampled = resample_linear(copy.time.value(), copy.values, ds.time);
  EXPECT_EQ(vc_nan_count(ds.channels[4].values), vc_nan_count(resampled));
  EXPECT_GT(vc_nan_count(resampled), 1u);  // the gap spread to its interpolated neighbours

  // Master with its own times: the master is taken as it is, a channel holding an equal copy
  // of those times is interpolated, and one on the dataset's time base too.
  Dataset own;
  own.time = vc_ramp(4, 1.0);
  Channel master{.name = "fast", .values = {1, 2, kVcNaN, 4, 5, 6}};
  master.time = vc_ramp(6, 0.5);
  Channel twin{.name = "twin", .values = {1, 2, kVcNaN, 4, 5}};
  twin.time = Samples(*master.time);  // equal, but its own storage
  own.channels = {master, twin, vc_formula("self", "fast * 1"),
                  vc_formula("other", "0 * fast + twin")};
  recompute_virtual_channels(own);
  EXPECT_EQ(vc_nan_count(own.channels[2].values), 1u);
  const std::vector<double> twin_on_master = resample_linear(*twin.time, twin.values, *master.time);
  EXPECT_EQ(vc_nan_count(own.channels[3].values), vc_nan_count(twin_on_master));
  EXPECT_GT(vc_nan_count(own.channels[3].values), 2u);  // the gap, spread, and past the end
}

TEST(VirtualChannels, SelfReferenceReadsThePreviousRunAndOthersReadTheNewOne) {
  Dataset ds = vc_dataset(3);
  ds.channels.push_back(vc_formula("acc", "acc + x"));
  ds.channels[1].values = {0, 0, 0};
  ds.channels.push_back(vc_formula("twice", "acc * 2"));
  recompute_virtual_channels(ds);
  recompute_virtual_channels(ds);
  EXPECT_EQ(ds.channels[1].values, (std::vector<double>{0, 2, 4}));
  EXPECT_EQ(ds.channels[2].values, (std::vector<double>{0, 4, 8}));
}

}  // namespace
}  // namespace vexo
