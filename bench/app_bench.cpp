// The application shell's per-frame work over large sessions.
//
//   BM_SearchChannels       10,000 channel names (some accented), a search text, file order
//                           and name order (argument 1); the names lower-cased on each call
//   BM_SearchChannelsIndex  the same through the panel's kept index: the per-frame check that
//                           the names did not change, then matching on the kept lower case
//   BM_ChannelRows          the pinned and prefix groups of 10,000 matching channels

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <set>
#include <string>
#include <vector>

#include "data/channel_search.h"
#include "session/channel_panel/channel_rows.h"

namespace {

// Names as loggers write them: a source prefix, a group, a number, a few accented words.
std::vector<std::string> channel_names(std::size_t n) {
  const char* groups[] = {"Engine_RPM", "gps_lat", "Température_Eau", "brake.press",
                          "Susp FL",    "ÉCART",   "wheel_speed"};
  std::vector<std::string> names;
  names.reserve(n);
  for (std::size_t i = 0; i < n; ++i) names.push_back(fmt::format("{}_{}", groups[i % 7], i));
  return names;
}

void BM_SearchChannels(benchmark::State& state) {
  const auto names = channel_names(10'000);
  const bool sort = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(vexo::search_channels(names, " TEMP ", sort));
}
BENCHMARK(BM_SearchChannels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SearchChannelsIndex(benchmark::State& state) {
  const auto names = channel_names(10'000);
  const bool sort = state.range(0) != 0;
  vexo::ChannelNameIndex index;
  index.update(names);
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.update(names));
    benchmark::DoNotOptimize(vexo::search_channels(index, " TEMP ", sort));
  }
}
BENCHMARK(BM_SearchChannelsIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SearchChannelsIndexAll(benchmark::State& state) {
  // An empty search with name order: every channel kept and sorted.
  const auto names = channel_names(10'000);
  vexo::ChannelNameIndex index;
  index.update(names);
  for (auto _ : state) benchmark::DoNotOptimize(vexo::search_channels(index, "", true));
}
BENCHMARK(BM_SearchChannelsIndexAll)->Unit(benchmark::kMicrosecond);

void BM_ChannelRows(benchmark::State& state) {
  vexo::Dataset ds;
  for (auto& n : channel_names(10'000)) ds.channels.push_back(vexo::Channel{.name = std::move(n)});
  std::vector<std::size_t> matches(ds.channels.size());
  for (std::size_t i = 0; i < matches.size(); ++i) matches[i] = i;
  const std::set<std::string> pins = {"gps_lat_1", "Engine_RPM_0"};
  for (auto _ : state)
    benchmark::DoNotOptimize(vexo::build_channel_rows(ds, matches, pins, std::set<std::string>{}));
}
BENCHMARK(BM_ChannelRows)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
