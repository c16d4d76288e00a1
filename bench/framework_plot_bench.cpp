// The plot widget: one plot of 8 lines × 16 000 points per frame (the widget's own time,
// begin to end, excluding ImGui's frame), the same traces decimated as the time view hands
// them over, a 100 000-point X/Y line, 100 000 markers, and the screen-run builder alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "VexoFramework/palette.h"
#include "VexoFramework/plot/plot.h"
#include "VexoFramework/plot/polyline.h"
#include "VexoFramework/testing/headless.h"

namespace {

using namespace vexo::fw;
using plot::Point;

std::vector<Point> trace(int n, int k, bool noisy) {
  std::vector<Point> pts(n);
  unsigned seed = 1234u + k;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = noisy ? ((seed >> 8) % 1000) / 1000.0 - 0.5 : 0.0;
    pts[i] = {i * 0.01, std::sin(i * 0.002 + k) + 0.3 * noise + k};
  }
  return pts;
}

std::vector<Point> loop(int n) {  // an X/Y figure that comes back over itself
  std::vector<Point> pts(n);
  for (int i = 0; i < n; ++i) {
    const double a = i * 0.001;
    pts[i] = {std::sin(a * 3.0) * (1.0 + 0.1 * std::sin(a * 50)), std::cos(a * 2.0)};
  }
  return pts;
}

// Runs frames, timing only the body (the plot) by hand. After a few recorded frames that
// bake the fonts, the frames end without the headless renderer's copy of every vertex,
// which would otherwise dominate and flush the caches.
template <class Body>
void timed_frames(benchmark::State& state, Body body) {
  testing::HeadlessUi ui(Settings{}, {1920, 1080});
  const auto window = [&](auto&& f) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({1920, 1080});
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoDecoration);
    f();
    ImGui::End();
  };
  ui.frames(3, [&] { window(body); });  // buffers and fonts warm
  for (auto _ : state) {
    double seconds = 0;
    ImGui::NewFrame();
    ui.fw().begin_frame();
    window([&] {
      const auto t0 = std::chrono::steady_clock::now();
      body();
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
    ImGui::EndFrame();
    state.SetIterationTime(seconds);
  }
}

// Arg 0: smooth or noisy traces; arg 1: bounds fitted to the items (the worst case) or set
// by the caller before the items, as the time view sets its x range.
void BM_EightLinesOf16k(benchmark::State& state) {
  const bool noisy = state.range(0) != 0;
  const bool fitted = state.range(1) != 0;
  std::vector<std::vector<Point>> lines;
  for (int k = 0; k < 8; ++k) lines.push_back(trace(16000, k, noisy));
  plot::PlotSetup setup;
  setup.rect = {60, 20, 1860, 1020};  // an 1800 × 1000 plot
  setup.x_title = "time (s)";
  timed_frames(state, [&] {
    plot::Plot p("plot", setup);
    if (!fitted) p.set_bounds({{0, 160}, {-1.5, 8.5}});
    for (int k = 0; k < 8; ++k) {
      p.line("curve", lines[k], {current_palette().series[k], k == 0 ? 2.8f : 1.2f});
    }
    p.hline("", 0.0, {current_palette().zero_line, 1.0f});
    benchmark::DoNotOptimize(p.end());
  });
  state.SetItemsProcessed(state.iterations() * 8 * 16000);
}
BENCHMARK(BM_EightLinesOf16k)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// What the time view hands over after its decimation: at most four points (first, lowest,
// highest, last) per pixel column of an 1800-pixel plot, here from noisy traces.
std::vector<Point> decimated(const std::vector<Point>& pts, int columns) {
  std::vector<Point> out;
  const double x0 = pts.front().x, span = pts.back().x - x0;
  std::size_t i = 0;
  for (int c = 0; c < columns && i < pts.size(); ++c) {
    const double end = x0 + span * (c + 1) / columns;
    const std::size_t first = i;
    std::size_t lo = i, hi = i;
    while (i < pts.size() && (pts[i].x <= end || c == columns - 1)) {
      if (pts[i].y < pts[lo].y) lo = i;
      if (pts[i].y > pts[hi].y) hi = i;
      ++i;
    }
    if (i == first) continue;
    for (std::size_t k : {first, std::min(lo, hi), std::max(lo, hi), i - 1}) {
      if (out.empty() || out.back() != pts[k]) out.push_back(pts[k]);
    }
  }
  return out;
}

void BM_EightDecimatedLines(benchmark::State& state) {
  std::vector<std::vector<Point>> lines;
  std::size_t total = 0;
  for (int k = 0; k < 8; ++k) {
    lines.push_back(decimated(trace(16000, k, true), 1800));
    total += lines.back().size();
  }
  plot::PlotSetup setup;
  setup.rect = {60, 20, 1860, 1020};
  setup.show_y_axis = false;
  timed_frames(state, [&] {
    plot::Plot p("plot", setup);
    p.set_x_bounds({0, 160});
    for (int k = 0; k < 8; ++k) {
      p.line("curve", lines[k], {current_palette().series[k], k == 0 ? 2.8f : 1.2f});
    }
    benchmark::DoNotOptimize(p.end());
  });
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(total));
}
BENCHMARK(BM_EightDecimatedLines)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_XyLine100k(benchmark::State& state) {
  const std::vector<Point> pts = loop(100000);
  plot::PlotSetup setup;
  setup.rect = {60, 20, 1060, 820};
  timed_frames(state, [&] {
    plot::Plot p("xy", setup);
    p.line("xy", pts, {current_palette().series[0], 1.2f});
    benchmark::DoNotOptimize(p.end());
  });
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_XyLine100k)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Markers100k(benchmark::State& state) {
  const std::vector<Point> pts = loop(100000);
  plot::PlotSetup setup;
  setup.rect = {60, 20, 1060, 820};
  timed_frames(state, [&] {
    plot::Plot p("xy", setup);
    p.markers("xy", pts, {plot::MarkerShape::Circle, 2.0f, true, current_palette().series[1]});
    benchmark::DoNotOptimize(p.end());
  });
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Markers100k)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BuildRuns(benchmark::State& state) {
  const std::vector<Point> pts = trace(static_cast<int>(state.range(0)), 0, true);
  const plot::Transform t({0, 0, 1800, 1000}, {{0, pts.back().x}, {-2, 2}});
  plot::ScreenRuns runs;
  for (auto _ : state) {
    plot::build_runs(pts, t, {-16, -16, 1816, 1016}, runs);
    benchmark::DoNotOptimize(runs.points.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildRuns)->Arg(16000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
