// The GPS map's track rebuilt from a long session, timed against a plain pass over the same
// position channels in the same iteration, so that their ratio speaks for the code rather
// than for the machine.
//
//   BM_RefreshMapTrack  refresh_map_track on 10^6 and 10^7 fixes at 20 Hz with a validity
//                       channel and a colour channel on the fixes' own axis; against one pass
//                       summing the latitudes and longitudes. Counters plain_ms, track_ms and
//                       ratio. The track's lists are freshly allocated in every iteration
//                       (the previous track is dropped first), so page faults are counted.
//   BM_RefreshMapTrackResampled  the same with the colour channel at 10 Hz on its own axis
//                       and a moving-average filter, as a wheel-speed channel would be.
//   BM_RefreshMapTrackAgain  the first one without dropping the previous track: a rebuild
//                       (a new colour channel, a georeference) writes over its memory.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <numeric>

#include "base/samples.h"
#include "map_model/gps_map_state.h"
#include "oval_track.h"

namespace {

using Clock = std::chrono::steady_clock;

double track_bench_seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// 20 Hz fixes around the oval, all valid, and a speed channel on the same axis or, resampled,
// at 10 Hz on its own with a short moving average.
vexo::Dataset track_bench_session(std::size_t n, bool resampled_colour) {
  vexo::Samples time, lat, lng;
  time.reserve(n);
  lat.reserve(n);
  lng.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto p = vexo::bench::oval_point(static_cast<double>(i) / 2400.0);  // 2-minute laps
    time.push_back(static_cast<double>(i) * 0.05);
    lat.push_back(p[0]);
    lng.push_back(p[1]);
  }
  const double step = resampled_colour ? 0.1 : 0.05;
  vexo::Samples colour_time, speed;
  for (double t = 0.0; t < static_cast<double>(n) * 0.05; t += step) {
    colour_time.push_back(t);
    speed.push_back(150.0 + 50.0 * std::sin(2.0 * std::numbers::pi * t / 40.0));
  }
  vexo::Channel colour{.name = "gps_speed_kmh", .values = std::move(speed)};
  if (resampled_colour) {
    colour.time = std::move(colour_time);
    colour.filter = vexo::FilterMovingAverage{200.0};
  } else {
    colour.values.resize(n, 0.0);
  }
  vexo::Dataset d;
  d.time = std::move(time);
  d.channels.push_back(vexo::Channel{.name = "gps_lat", .values = std::move(lat)});
  d.channels.push_back(vexo::Channel{.name = "gps_lng", .values = std::move(lng)});
  d.channels.push_back(vexo::Channel{.name = "gps_valid", .values = vexo::Samples(n, 1.0)});
  d.channels.push_back(std::move(colour));
  return d;
}

// Every latitude and longitude read once.
double track_bench_plain_pass(const vexo::Dataset& ds) {
  const auto sum = [](const vexo::Channel& ch) {
    return std::accumulate(ch.values.begin(), ch.values.end(), 0.0);
  };
  return sum(ds.channels[0]) + sum(ds.channels[1]);
}

void run_refresh(benchmark::State& state, bool resampled_colour, bool drop_previous) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const vexo::Dataset ds = track_bench_session(n, resampled_colour);
  vexo::GpsMapState map = vexo::new_gps_map_state(ds, 0, "gps_lat", "gps_lng");
  map.settings.map_color = "gps_speed_kmh";
  vexo::refresh_map_track(map, ds);  // the colour's list too, for the rebuild over it
  double plain_s = 0.0;
  double track_s = 0.0;
  for (auto _ : state) {
    if (drop_previous) {
      map.track_points = {};
      map.track_latlon = {};
      map.track_times = {};
      map.track_values = {};
    }
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(track_bench_plain_pass(ds));
    const auto t1 = Clock::now();
    vexo::refresh_map_track(map, ds);
    benchmark::DoNotOptimize(map.track_points.data());
    const auto t2 = Clock::now();
    plain_s += track_bench_seconds(t0, t1);
    track_s += track_bench_seconds(t1, t2);
    state.SetIterationTime(track_bench_seconds(t1, t2));
  }
  if (map.track_points.size() != n) state.SkipWithError("fixes were dropped");
  const double iterations = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = 1e3 * plain_s / iterations;
  state.counters["track_ms"] = 1e3 * track_s / iterations;
  state.counters["ratio"] = track_s / plain_s;
}

void BM_RefreshMapTrack(benchmark::State& state) {
  run_refresh(state, false, true);
}
void BM_RefreshMapTrackResampled(benchmark::State& state) {
  run_refresh(state, true, true);
}
void BM_RefreshMapTrackAgain(benchmark::State& state) {
  run_refresh(state, false, false);
}

BENCHMARK(BM_RefreshMapTrack)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshMapTrackResampled)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshMapTrackAgain)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
