// What feeding the live GPS map costs a frame: a session of 200 channels besides its position
// pair and speed, twenty laps of 2,400 fixes at 20 Hz round an oval, three laps compared and
// the map's corners on.
//
//   BM_MapFeed/0   an idle frame: nothing the feed reads has changed since the last one.
//   BM_MapFeed/1   the cursor moves 0.05 s every frame (playback): the cars are placed again,
//                  the corners' and tracks' keys are checked, as every frame once did.
//
// Read the two in one run: the idle frame should cost a small fraction of the moving one.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "oval_track.h"
#include "session/layout/map_pane_feed.h"
#include "session/layout/window_refresh.h"
#include "session/shell/app_state.h"

namespace {

using namespace vexo;

constexpr std::size_t kFeedBenchLap = 2'400;
constexpr std::size_t kFeedBenchLaps = 20;

AppState feed_bench_state() {
  AppState s;
  Dataset ds;
  ds.source = "bench";
  Channel lat{.name = "gps_lat"}, lng{.name = "gps_lng"}, speed{.name = "speed"};
  for (std::size_t i = 0; i < kFeedBenchLap * kFeedBenchLaps; ++i) {
    const double turn = static_cast<double>(i) / kFeedBenchLap;
    const auto p = bench::oval_point(turn);
    ds.time.push_back(static_cast<double>(i) * 0.05);
    lat.values.push_back(p[0]);
    lng.values.push_back(p[1]);
    speed.values.push_back(150.0 + 50.0 * std::sin(4.0 * std::numbers::pi * turn));
  }
  ds.channels = {lat, lng, speed};
  for (int c = 0; c < 200; ++c) {
    ds.channels.push_back(Channel{.name = "channel_" + std::to_string(c), .values = speed.values});
  }
  const double lap_s = static_cast<double>(kFeedBenchLap) * 0.05;
  for (std::size_t k = 0; k < kFeedBenchLaps; ++k) {
    s.loaded.session_laps.push_back(Lap{k + 1, k * lap_s, (k + 1) * lap_s, false});
  }
  s.loaded.session = std::move(ds);
  s.view.map_state = new_gps_map_state(*s.loaded.session, 1, "gps_lat", "gps_lng");
  s.view.map_state->settings.map_corners = true;
  s.compare.compare_mode = true;
  for (std::size_t lap : {3u, 7u, 11u}) {
    s.compare.compared_entries.push_back(
        ComparedEntry{CompareMain{}, lap, 0.0, CurveColor{200, 0, 0, 255}});
  }
  s.loaded.cursor_time = 10.0;
  return s;
}

void BM_MapFeed(benchmark::State& st) {
  const bool moving = st.range(0) == 1;
  AppState s = feed_bench_state();
  GpsMapState& map = *s.view.map_state;
  // The application builds the context; only the feed is timed. Moving the cursor changes
  // nothing else of it.
  FrameContext frame = build_frame_context(s.loaded, s.compare, s.view, s.analysis, s.media);
  map_pane_feed(map, frame, s.loaded, s.compare, s.prefs);  // corners and tracks made once
  for (auto _ : st) {
    if (moving) {
      s.loaded.cursor_time = std::fmod(s.loaded.cursor_time + 0.05, 100.0);
      frame.cursor_s = s.loaded.cursor_time;
    }
    map_pane_feed(map, frame, s.loaded, s.compare, s.prefs);
    benchmark::DoNotOptimize(map.car_markers.data());
  }
}
BENCHMARK(BM_MapFeed)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
