// One headless frame of the command palette open over 5,000 entries, the palette filter on
// its own, and a frame of the styled widgets.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>
#include <vector>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/widgets/command_palette.h"
#include "VexoFramework/widgets/input.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/menu.h"
#include "VexoFramework/widgets/pills.h"

namespace {

using namespace vexo::fw;

// Builds n entries whose fields vary with the index, so a filter meets mixed cases: every third
// has a shortcut, every second the # prefix, and every seventh is flagged hidden_when_empty (715
// of 5,000). Labels carry an accented capital, so matching a lower-case query has to fold more
// than ASCII.
std::vector<PaletteCommand> many_commands(int n) {
  const char* categories[] = {"Canaux", "Fenêtres", "Tours", "Fichier", "Vue"};
  std::vector<PaletteCommand> c;
  c.reserve(n);
  for (int i = 0; i < n; ++i) {
    PaletteCommand e = new_palette_command(fmt::format("cmd.{}", i), "chart-line",
                                           fmt::format("Vitesse Élevée du canal n° {}", i));
    e.shortcut = i % 3 == 0 ? fmt::format("Ctrl {}", i % 10) : "";
    // Categories come in blocks of 1,000 consecutive entries: 999 gives 0 (Canaux), 1000 gives 1
    // (Fenêtres), and 5000 would wrap back to 0.
    e.category = categories[(i / 1000) % 5];
    if (i % 2 == 0) e.prefix = U'#';
    e.hidden_when_empty = i % 7 == 0;
    c.push_back(std::move(e));
  }
  return c;
}

void BM_PaletteFrame(benchmark::State& state, const char* query) {
  testing::HeadlessUi ui;
  const auto commands = many_commands(5000);
  CommandPaletteState palette;
  palette.open = true;
  palette.query = query;
  // Captured by reference, so the warm-up and the timed frames share one palette state and
  // whatever it caches.
  const auto frame = [&] { show_command_palette(palette, commands); };
  ui.frames(3, frame);  // the cache of lower-cased labels is filled once
  for (auto _ : state) {
    // Set again before each frame, so a palette closed during one frame cannot leave the next ones
    // timing a closed palette.
    palette.open = true;
    ui.frame(frame);
  }
}
BENCHMARK_CAPTURE(BM_PaletteFrame, empty_query, "")->Unit(benchmark::kMicrosecond);
// Apart from case, this text occurs in labels 12, 120 to 129 and 1200 to 1299: 111 of the 5,000.
BENCHMARK_CAPTURE(BM_PaletteFrame, search_text, "élevée du canal n° 12")
    ->Unit(benchmark::kMicrosecond);
// The text after the # occurs in 1,111 labels, and 556 of those have an even index and so carry
// the prefix.
BENCHMARK_CAPTURE(BM_PaletteFrame, prefix_and_text, "# canal n° 4")->Unit(benchmark::kMicrosecond);

void BM_PaletteFilter(benchmark::State& state) {
  const auto commands = many_commands(5000);
  CommandPaletteState palette;
  palette.query = "élevée du canal n° 12";
  // Fills the cache before timing, so the loop measures repeated calls with an unchanged query and
  // list.
  filter_palette_commands_cached(palette, commands);
  for (auto _ : state) {
    benchmark::DoNotOptimize(filter_palette_commands_cached(palette, commands));
  }
}
BENCHMARK(BM_PaletteFilter)->Unit(benchmark::kMicrosecond);

// Same list and query as the cached case, so the two times compare directly.
void BM_PaletteFilterUncached(benchmark::State& state) {
  const auto commands = many_commands(5000);
  CommandPaletteState palette;
  palette.query = "élevée du canal n° 12";
  for (auto _ : state) {
    benchmark::DoNotOptimize(filter_palette_commands(palette, commands));
  }
}
BENCHMARK(BM_PaletteFilterUncached)->Unit(benchmark::kMicrosecond);

void BM_StyledWidgetsFrame(benchmark::State& state) {
  testing::HeadlessUi ui;
  std::string search = "vitesse";
  bool grid = true;
  double gain = 1.5;
  const auto frame = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({500, 780});
    ImGui::Begin("widgets", nullptr, ImGuiWindowFlags_NoTitleBar);
    section_title("Réglages");
    for (int i = 0; i < 20; ++i) {
      // The rows repeat the same labels, so the index keeps their ImGui IDs distinct.
      ImGui::PushID(i);
      menu_item("save", "Enregistrer la session", "Ctrl S");
      menu_check_item("eye", "Afficher la grille", i % 2 == 0);
      ImGui::PopID();
    }
    spaced_separator();
    tone_pill(Tone::Success, "check", "RTK fixe");
    ImGui::SameLine();
    bordered_chip("beta");
    ImGui::SameLine();
    key_hint_chip("F4", "disposition");
    text_field(search, "Rechercher un canal");
    toggle_switch(grid, "Grille");
    num_input("gain", "Gain", gain);
    caps_label("Canaux");
    ImGui::End();
  };
  ui.frames(3, frame);
  for (auto _ : state) ui.frame(frame);
}
BENCHMARK(BM_StyledWidgetsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
