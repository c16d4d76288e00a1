// One headless frame of the channel list over 10,000 channels: with no search text, with a
// search that keeps about a tenth of them sorted by name, and while the search text changes
// every frame (typing), so the rows are made again each time.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "VexoFramework/testing/headless.h"
#include "app/channel_panel/channel_panel.h"
#include "session/shell/app_state.h"
#include "session/shell/channel_change_targets.h"

namespace {

using namespace vexo;

Dataset many_channels(std::size_t n) {
  const char* prefixes[] = {"Moteur", "gps", "Susp", "Frein", "Température", "acc"};
  Dataset ds;
  for (int i = 0; i < 200; ++i) ds.time.push_back(i * 0.01);
  for (std::size_t i = 0; i < n; ++i) {
    Channel ch;
    ch.name = fmt::format("{}_{}_Élevé_{}", prefixes[i % 6], i % 97, i);
    ch.values.assign(200, static_cast<double>(i));
    if (i % 5 == 0) ch.cal = ChannelCal{1.0, 0.0, "bar"};
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

void BM_ChannelPanelFrame(benchmark::State& bench, const char* search, bool sort, bool typing) {
  fw::testing::HeadlessUi ui;
  AppState state;
  state.loaded.session = many_channels(10'000);
  state.channel_list.channel_search = search;
  state.channel_list.channel_sort_az = sort;
  state.channel_list.pins["gps_3_Élevé_3"] = true;
  const auto body = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({260, 800});
    ImGui::Begin("vexo_list_pane", nullptr, ImGuiWindowFlags_NoTitleBar);
    apply_channel_changes(
        channel_change_targets(state),
        apply_channel_panel_actions(state.loaded, state.view, state.dialogs.virtual_channels,
                                    state.channel_list,
                                    channel_list_body(state.loaded, state.channel_list)));
    ImGui::End();
  };
  ui.frames(3, body);  // fonts, icons and the name index made before timing
  bool flip = false;
  for (auto _ : bench) {
    if (typing) state.channel_list.channel_search = (flip = !flip) ? search : "";
    ui.frame(body);
  }
}

BENCHMARK_CAPTURE(BM_ChannelPanelFrame, all_file_order, "", false, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ChannelPanelFrame, search_sorted, "ÉLEVÉ_1", true, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ChannelPanelFrame, typing_sorted, "ÉLEVÉ_1", true, true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
