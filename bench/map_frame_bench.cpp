// Headless frames of the GPS map: the slippy map over about fifty visible tiles from a fake
// tile source that has every tile ready, and the overlay painting a session track of 10^5,
// 10^6 or 10^7 fixes (an oval lap of 2,400 fixes at 20 Hz driven over and over, each lap's
// line a couple of metres off the others), the car, a gate and the colour legend.
//
//   BM_MapFrame/<motion>/<coloured>/<fixes>
//                                     motion 0: steady, only the cursor (the car) moves;
//                                     1: panning, the view moves 3 px every frame;
//                                     2: pinch zoom, 0.02 of a level a frame, 25 frames in
//                                     and 25 out (a new eighth of a level every 6 frames);
//                                     3: a wheel notch (half a level) every frame, in and out;
//                                     4: a pinch's first pass, a new eighth of a level every
//                                     frame with the levels zoomed through forgotten, so
//                                     every frame asks for its level (made off the frame
//                                     while the frame scales the nearest one it has).
//                                     coloured 1: the track in 32 colour levels with a lap
//                                     highlighted, 0: the uniform track.
//   BM_MapFrameTilesOnly/<motion>     the same frame without the overlay: the floor.
//
// Counters: tiles (drawn per frame), points (screen points the track is drawn with),
// vertices (handed to the renderer), decimations_per_frame (levels made, on the frame or off
// it) and frame_decimations_per_frame (those made on the frame). The goal: under 2 ms of CPU
// per steady or panning frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "VexoFramework/map/slippy_map.h"
#include "VexoFramework/testing/headless.h"
#include "map_model/map_overlay_model.h"
#include "map_view/map_overlay_draw.h"
#include "oval_track.h"

namespace {

using namespace vexo;

constexpr std::size_t kMapBenchLap = 2'400;
const ImVec2 kMapBenchDisplay{2200, 1500};

// Every tile ready, one shared grey image; each index its own serial, as a real source's.
class MapBenchTiles : public fw::MapTiles {
 public:
  MapBenchTiles() : rgba_(256 * 256 * 4, 180) {}
  std::optional<fw::MapTileImage> tile(const fw::TileIndex& index) override {
    ++asked;
    return image(index);
  }
  std::optional<fw::MapTileImage> cached(const fw::TileIndex& index) override {
    return image(index);
  }
  int max_zoom() const override { return 19; }
  std::string_view attribution() const override { return "bench"; }
  std::size_t asked = 0;

 private:
  fw::MapTileImage image(const fw::TileIndex& index) const {
    const auto serial = (static_cast<std::uint64_t>(index.zoom) << 56) ^
                        (static_cast<std::uint64_t>(index.x) << 28) ^
                        static_cast<std::uint64_t>(index.y);
    return {256, 256, rgba_.data(), serial};
  }
  std::vector<std::uint8_t> rgba_;
};

struct MapBenchScene {
  fw::testing::HeadlessUi ui{{}, kMapBenchDisplay};
  MapBenchTiles tiles;
  fw::MapMemory memory;
  std::vector<LonLat> track;
  std::vector<double> values;
  std::vector<Seg> splits;
  MapOverlayCache cache;
  MapOverlay overlay;
  bool draw_overlay = true;
  std::size_t frame_index = 0;

  std::size_t fixes = 0;

  MapBenchScene(bool coloured, bool with_overlay, std::size_t fix_count)
      : draw_overlay(with_overlay), fixes(fix_count) {
    ui.set_output(fw::testing::HeadlessUi::Output::Upload);
    track.reserve(fixes);
    values.reserve(fixes);
    for (std::size_t i = 0; i < fixes; ++i) {
      const double turn = static_cast<double>(i) / kMapBenchLap;
      const double lap = std::floor(turn);
      const auto p = bench::oval_point(turn);
      // The driving line wanders by about 2 m from lap to lap.
      const double wobble = 1.0 + 0.005 * std::sin(1.3 * lap + 10.0 * std::numbers::pi * turn);
      const double lat = bench::kOvalLat0 + (p[0] - bench::kOvalLat0) * wobble;
      const double lon = bench::kOvalLng0 + (p[1] - bench::kOvalLng0) * wobble;
      track.push_back({lon, lat});
      values.push_back(150.0 + 50.0 * std::sin(4.0 * std::numbers::pi * turn));
    }
    splits.push_back(bench::oval_line_across(0.33));
    memory.center_at({bench::kOvalLng0, bench::kOvalLat0});
    memory.set_zoom(15.2);  // the oval fills most of the view

    overlay.track_points = &track;
    overlay.splits = splits;
    overlay.track_version = 1;
    overlay.cache = &cache;
    overlay.car_known = true;
    const Seg gate = bench::oval_line_across(0.0);
    overlay.gate = GateConfig{gate.a, gate.b};
    if (coloured) {
      overlay.track_values = &values;
      overlay.color_lo = 100.0;
      overlay.color_hi = 200.0;
      overlay.legend = std::pair(std::string("gps_speed_kmh"), std::optional<std::string>("km/h"));
      overlay.highlight = true;
      overlay.highlight_i0 = fixes - 2 * kMapBenchLap;
      overlay.highlight_i1 = fixes - kMapBenchLap;
    }
    for (int i = 0; i < 3; ++i) frame(0);  // fonts baked, textures made, cache warm
  }

  void frame(int motion) {
    ++frame_index;
    const double f = static_cast<double>(frame_index);
    const std::size_t car = (frame_index * 7) % fixes;
    overlay.car_pos = track[car];
    overlay.car_heading = std::fmod(f * 0.05, 2.0 * std::numbers::pi);
    if (motion == 1) {
      // 3 px a frame at this zoom, back and forth.
      const double step = 3.0 / fw::world_pixels(memory.zoom) * 360.0;
      const double dir = (frame_index / 40) % 2 == 0 ? 1.0 : -1.0;
      const auto c = *memory.center;
      memory.center_at({c[0] + dir * step, c[1]});
    } else if (motion == 2) {
      // A pinch on a touchpad: 0.02 of a level a frame, 25 frames in, 25 out.
      const double dir = (frame_index / 25) % 2 == 0 ? 1.0 : -1.0;
      memory.set_zoom(memory.zoom + dir * 0.02);
    } else if (motion == 3) {
      memory.set_zoom(frame_index % 2 == 0 ? 15.2 : 15.7);  // a wheel notch every frame
    } else if (motion == 4) {
      // 15.2 to 15.7 and back by eighths, each level new.
      const double step = static_cast<double>(frame_index % 8);
      memory.set_zoom(15.2 + 0.125 * (step < 4 ? step : 8 - step));
      cache.levels.clear();
    }
    ui.frame([&] {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize(kMapBenchDisplay);
      ImGui::Begin("map_bench", nullptr, ImGuiWindowFlags_NoDecoration);
      fw::slippy_map(
          "map", &tiles, memory, {bench::kOvalLng0, bench::kOvalLat0},
          [&](ImDrawList& painter, const fw::MapResponse& r, const fw::MapProjection& projection) {
            if (draw_overlay)
              map_plugin_draw(overlay, painter, r, projection, fw::current_palette());
          });
      ImGui::End();
    });
  }
};

void map_bench_run(benchmark::State& state, bool with_overlay, std::size_t fixes) {
  const int motion = static_cast<int>(state.range(0));
  const bool coloured = state.range(1) != 0;
  MapBenchScene scene(coloured, with_overlay, fixes);
  scene.tiles.asked = 0;
  scene.cache.decimations = 0;
  scene.cache.frame_decimations = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    scene.frame(motion);
    ++frames;
  }
  const double n = static_cast<double>(std::max<std::size_t>(frames, 1));
  state.counters["tiles"] = static_cast<double>(scene.tiles.asked) / n;
  state.counters["points"] =
      static_cast<double>(scene.cache.track.cells.size() + scene.cache.stretch.cells.size());
  state.counters["vertices"] = static_cast<double>(scene.ui.uploaded_vertices());
  state.counters["decimations_per_frame"] = static_cast<double>(scene.cache.decimations) / n;
  state.counters["frame_decimations_per_frame"] =
      static_cast<double>(scene.cache.frame_decimations) / n;
}

void BM_MapFrame(benchmark::State& state) {
  map_bench_run(state, true, static_cast<std::size_t>(state.range(2)));
}
void BM_MapFrameTilesOnly(benchmark::State& state) {
  map_bench_run(state, false, 10 * kMapBenchLap);
}

BENCHMARK(BM_MapFrame)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}, {100'000, 1'000'000, 10'000'000}})
    ->ArgNames({"motion", "coloured", "fixes"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFrameTilesOnly)
    ->ArgsProduct({{0, 1}, {0}})
    ->ArgNames({"motion", "coloured"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
