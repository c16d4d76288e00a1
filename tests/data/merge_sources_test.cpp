#include "data/merge_sources.h"

#include <gtest/gtest.h>

#include "logger_fixtures.h"
#include "testing/samples_compare.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

Channel channel(std::string name, const std::vector<double>& values,
                const std::optional<std::vector<double>>& time) {
  Channel c;
  c.name = std::move(name);
  c.values = to_samples(values);
  if (time) c.time = to_samples(*time);
  return c;
}

MergeSource source(std::string name, std::optional<double> clock, std::vector<Channel> channels,
                   double offset = 0.0) {
  MergeSource s;
  s.name = std::move(name);
  s.offset_s = offset;
  s.dataset.epoch_utc = clock;
  s.dataset.time = {0.0, 1.0, 2.0};
  s.dataset.channels = std::move(channels);
  return s;
}

TEST(MergeSources, Prefixes) {
  EXPECT_EQ(source_prefix(" a:b "), "a_b");
  EXPECT_EQ(source_prefix("   "), "source");
  EXPECT_EQ(replace_colons("x:y:z"), "x_y_z");
  std::vector<MergeSource> s;
  for (const char* n : {"run", "run", "run", "run (2)"}) s.push_back(source(n, std::nullopt, {channel("v", {1}, std::vector<double>{0})}));
  auto m = merge_sources(s);
  ASSERT_TRUE(m.ok());
  std::vector<std::string> names;
  for (const Channel& c : m->dataset.channels) names.push_back(c.name);
  // A literal "run (2)" is not checked again against the numbered names.
  EXPECT_EQ(names, (std::vector<std::string>{"run:v", "run (2):v", "run (3):v", "run (2):v"}));
  EXPECT_EQ(m->dataset.source, "run + 3 source(s)");
}

TEST(MergeSources, AlignsByClockAndPlacesTheRestByOffset) {
  ScopedLang en(Lang::En);
  std::vector<MergeSource> s;
  s.push_back(source("logger", 36005.0, {channel("speed", {1, 2}, std::vector<double>{0, 1})}));
  s.push_back(source("camera", 36000.0, {channel("speed", {3, 4}, std::vector<double>{0, 1})}));
  s.push_back(source("phone", std::nullopt, {channel("g", {5, 6, 7}, std::nullopt)}, 12.5));
  auto m = merge_sources(s);
  ASSERT_TRUE(m.ok()) << m.error();
  const Dataset& ds = m->dataset;
  EXPECT_EQ(*ds.channels[0].time, (std::vector<double>{5, 6}));  // the later clock moves later
  EXPECT_EQ(*ds.channels[1].time, (std::vector<double>{0, 1}));
  EXPECT_EQ(*ds.channels[2].time, (std::vector<double>{12.5, 13.5, 14.5}));  // the dataset time base
  EXPECT_EQ(ds.epoch_utc, 36000.0);
  EXPECT_FALSE(ds.epoch_hint_utc);
  EXPECT_EQ(ds.time, (std::vector<double>{0, 14.5}));
  EXPECT_EQ(m->notes, (std::vector<std::string>{
                          "“phone” has no UTC clock: placed at +12.500 s from the start (adjustable).",
                          "Common origin (earliest UTC): 1970-01-01 10:00:00 UTC.",
                      }));
  // In French the offset takes the decimal comma; the source's own name is left as it is.
  {
    ScopedLang fr(Lang::Fr);
    std::vector<MergeSource> again;
    again.push_back(
        source("camera", 36000.0, {channel("speed", {3, 4}, std::vector<double>{0, 1})}));
    again.push_back(source("phone.2", std::nullopt, {channel("g", {5, 6, 7}, std::nullopt)}, 12.5));
    auto french = merge_sources(again);
    ASSERT_TRUE(french.ok()) << french.error();
    EXPECT_EQ(french->notes.at(0),
              "« phone.2 » n'a pas d'horloge UTC : placée à +12,500 s du début (réglable).");
  }
  // Lookups written for one source find the first source's channel.
  EXPECT_EQ(find_channel(ds, "speed"), 0u);
  // Where each source went, for what the session carries over (its times of lap cuts).
  ASSERT_EQ(m->placements.size(), 3u);
  const std::pair<const char*, double> placed[] = {
      {"logger", 5.0}, {"camera", 0.0}, {"phone", 12.5}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(m->placements[i].prefix, placed[i].first);
    EXPECT_EQ(m->placements[i].offset_s, placed[i].second);
  }
}

TEST(MergeSources, WithoutAnyClock) {
  std::vector<MergeSource> s;
  s.push_back(source("a", std::nullopt, {channel("x", {1}, std::vector<double>{0})}, 2.0));
  s.push_back(source("b", std::nullopt, {channel("empty", {}, std::vector<double>{})}));
  auto m = merge_sources(s);
  ASSERT_TRUE(m.ok());
  EXPECT_FALSE(m->dataset.epoch_utc);
  EXPECT_EQ(m->notes, std::vector<std::string>{
                          "Aucune horloge UTC commune : fichiers alignés au départ (décalages manuels)."});
  EXPECT_EQ(*m->dataset.channels[0].time, std::vector<double>{2.0});
  EXPECT_EQ(m->dataset.channels[1].values.size(), 0u);  // merged, but it does not move the time base
  EXPECT_EQ(m->dataset.time, (std::vector<double>{2.0, 2.0}));
}

// Stretching 100 values over invented times would misplace them: the pairs that exist are
// kept and the cut is reported.
TEST(MergeSources, CutsMismatchedChannelsAndSaysSo) {
  ScopedLang en(Lang::En);
  std::vector<double> values(100, 1.0), times(99);
  for (std::size_t i = 0; i < times.size(); ++i) times[i] = 0.5 * static_cast<double>(i);
  std::vector<MergeSource> s;
  s.push_back(source("log", std::nullopt, {channel("rpm", values, times)}, 1.0));
  auto m = merge_sources(s);
  ASSERT_TRUE(m.ok());
  const Channel& c = m->dataset.channels[0];
  EXPECT_EQ(c.values.size(), 99u);
  ASSERT_EQ(c.time->size(), 99u);
  EXPECT_EQ(c.time->back(), 1.0 + 0.5 * 98);
  EXPECT_EQ(m->notes.front(), "“log:rpm”: 100 values for 99 times, cut to 99 samples.");
}

TEST(MergeSources, FailureLeavesTheSourcesWhole) {
  std::vector<MergeSource> none;
  EXPECT_EQ(merge_sources(none).error(), "Aucune source à fusionner.");
  std::vector<MergeSource> empty;
  empty.push_back(source("a", 5.0, {}));
  empty.push_back(source("b", std::nullopt, {}));
  const auto before = empty;
  ScopedLang en(Lang::En);
  EXPECT_EQ(merge_sources(empty).error(), "The sources contain no channel.");
  ASSERT_EQ(empty.size(), before.size());
  for (std::size_t i = 0; i < empty.size(); ++i) {
    EXPECT_EQ(empty[i].dataset, before[i].dataset);
    EXPECT_EQ(empty[i].name, before[i].name);
  }
}

// Big sessions are moved, not copied: the merged channel holds the source's own buffer.
TEST(MergeSources, MovesChannelData) {
  std::vector<MergeSource> s;
  s.push_back(source("a", std::nullopt, {channel("x", std::vector<double>(1000, 2.0), std::vector<double>(1000, 0.0))}));
  const double* values = s[0].dataset.channels[0].values.data();
  const double* times = s[0].dataset.channels[0].time->data();
  auto m = merge_sources(s);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->dataset.channels[0].values.data(), values);
  EXPECT_EQ(m->dataset.channels[0].time->data(), times);
  EXPECT_TRUE(s[0].dataset.channels.empty());
}

// A logger's channels of one rate share one time base; the merge keeps them sharing (moved
// by the source's offset once, not copied per channel), and unmoved times are not copied.
TEST(MergeSources, ChannelsThatSharedTimesStillShareThem) {
  const SharedTime fast(Samples{0.0, 0.5, 1.0});
  const SharedTime slow(Samples{0.0, 1.0});
  auto on = [](const char* name, Samples values, const SharedTime& time) {
    Channel c;
    c.name = name;
    c.values = std::move(values);
    c.time = time;
    return c;
  };
  std::vector<MergeSource> s;
  s.push_back(source("base", 100.0, {on("a", {1, 2, 3}, fast), on("b", {4, 5, 6}, fast), on("c", {7, 8}, slow)}));
  s.push_back(source("late", 110.0, {on("a", {1, 2, 3}, fast), on("b", {4, 5, 6}, fast),
                                     channel("d", {1, 2, 3}, std::nullopt), channel("e", {4, 5, 6}, std::nullopt)}));
  const Samples* fast_storage = &*fast;
  auto m = merge_sources(s);
  ASSERT_TRUE(m.ok()) << m.error();
  const std::vector<Channel>& out = m->dataset.channels;
  ASSERT_EQ(out.size(), 7u);
  // The base is not moved: its channels hold the very times they came with.
  EXPECT_EQ(&*out[0].time, fast_storage);
  EXPECT_TRUE(out[1].time.shares_storage_with(out[0].time));
  EXPECT_FALSE(out[2].time.shares_storage_with(out[0].time));
  // The later source is moved by 10 s: one moved copy for its two fast channels, one for
  // the two on its dataset's time base.
  EXPECT_EQ(*out[3].time, (std::vector<double>{10.0, 10.5, 11.0}));
  EXPECT_TRUE(out[4].time.shares_storage_with(out[3].time));
  EXPECT_FALSE(out[3].time.shares_storage_with(out[0].time));
  EXPECT_EQ(*out[5].time, (std::vector<double>{10.0, 11.0, 12.0}));
  EXPECT_TRUE(out[6].time.shares_storage_with(out[5].time));
  EXPECT_EQ(*fast, (std::vector<double>{0.0, 0.5, 1.0}));  // the source's times never change
}

// Progress is told after each channel, by samples, up to the whole; a false answer stops.
TEST(MergeSources, ReportsProgressAndStopsWhenAsked) {
  auto two_sources = [] {
    std::vector<MergeSource> s;
    s.push_back(source("a", std::nullopt, {channel("x", {1, 2, 3}, std::nullopt)}));
    s.push_back(source("b", std::nullopt, {channel("y", {1}, std::vector<double>{0}),
                                           channel("z", {}, std::vector<double>{})}));
    return s;
  };
  std::vector<double> told;
  auto s = two_sources();
  ASSERT_TRUE(merge_sources(s, [&](double done) {
                told.push_back(done);
                return true;
              }).ok());
  EXPECT_EQ(told, (std::vector<double>{0.75, 1.0, 1.0}));

  s = two_sources();
  int calls = 0;
  const auto stopped = merge_sources(s, [&](double) { return ++calls < 2; });
  EXPECT_FALSE(stopped.ok());
  EXPECT_EQ(calls, 2);
}

TEST(MergeSources, KeepsCalibrationAndFilterDropsFormula) {
  Channel c = channel("t", {1}, std::vector<double>{0});
  c.cal = ChannelCal{2.0, 1.0, "C"};
  c.filter = FilterMovingAverage{100.0};
  c.formula = "x*2";
  c.is_virtual = true;
  std::vector<MergeSource> s;
  s.push_back(source("a", std::nullopt, {c}));
  auto m = merge_sources(s);
  ASSERT_TRUE(m.ok());
  const Channel& out = m->dataset.channels[0];
  EXPECT_EQ(out.cal, c.cal);
  EXPECT_EQ(out.filter, c.filter);
  EXPECT_FALSE(out.formula);
  EXPECT_FALSE(out.is_virtual);
}

TEST(MergeSources, UtcText) {
  EXPECT_EQ(format_utc_seconds(1700000000.9), "2023-11-14 22:13:20 UTC");
  EXPECT_EQ(format_utc_seconds(-0.5), "1970-01-01 00:00:00 UTC");  // toward zero
  EXPECT_EQ(format_utc_seconds(1e18), "");
}

}  // namespace
}  // namespace vexo
