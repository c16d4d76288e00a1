// The lap machinery on large sessions, each timed against a plain pass over the same data in
// the same iteration, so that their ratio speaks for the code rather than for the machine.
//
//   BM_LapRecomputation  10^7 GPS samples (about 100 laps of an oval), a gate and three
//                        split lines, as recompute_laps does it: lap_crossings streams the
//                        position channels once for the four lines, compute_laps and
//                        compute_lap_sectors take those crossings, lap_top_speeds; against
//                        one pass summing the latitudes and longitudes. Counters plain_ms,
//                        laps_ms and ratio (goal ≤ 3).
//   BM_LapRecomputationOnTrack  the same through the written-out track: gps_track_points
//                        once, compute_laps and compute_lap_sectors on it. fresh_track_ms is
//                        what merely sizing the track's output (240 MB in fresh pages)
//                        costs, the floor under its laps_ms.
//   BM_ConcatenateLaps   chosen laps of ten channels against a plain copy of their values
//                        into fresh vectors (argument: laps chosen, 10^6 values each).
//                        Counters copy_ms, join_ms and ratio (goal ≤ 1.2). 10^7 values by
//                        default; 10^8 with VEXO_BENCH_1E8=1 set (about 2.6 GB: run it
//                        alone, --benchmark_filter=BM_ConcatenateLaps/100).
//
// Every output of both sides is freshly allocated in each iteration (the large vectors come
// straight from the system), so page faults are part of both measurements.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/joined_laps.h"
#include "analysis/laps.h"
#include "analysis/track_crossings.h"
#include "base/parallel_for.h"
#include "base/platform.h"
#include "base/samples.h"
#include "data/dataset.h"
#include "oval_track.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The plain pass (t0 → t1) and the measured work (t1 → t2) of every iteration; the work is
// the benchmark's own time.
struct Timing {
  double plain_s = 0.0;
  double work_s = 0.0;

  void add(benchmark::State& state, Clock::time_point t0, Clock::time_point t1,
           Clock::time_point t2) {
    plain_s += seconds(t0, t1);
    work_s += seconds(t1, t2);
    state.SetIterationTime(seconds(t1, t2));
  }
  void report(benchmark::State& state, const std::string& plain, const std::string& work) const {
    const double n = static_cast<double>(state.iterations());
    state.counters[plain + "_ms"] = 1e3 * plain_s / n;
    state.counters[work + "_ms"] = 1e3 * work_s / n;
    state.counters["ratio"] = work_s / plain_s;
  }
};

// [SECTION] recomputation

constexpr std::size_t kTrackSamples = 10'000'000;
constexpr double kLapSamples = 100'000.0;

// 20 Hz fixes wandering a metre or so across the track, a validity flag and a speed channel.
const vexo::Dataset& oval_session() {
  static const vexo::Dataset ds = [] {
    vexo::Dataset d;
    d.time.resize(kTrackSamples);
    vexo::Channel lat{.name = "gps_lat"}, lng{.name = "gps_lng"}, valid{.name = "gps_valid"},
        speed{.name = "gps_speed_kmh"};
    lat.values.resize(kTrackSamples);
    lng.values.resize(kTrackSamples);
    valid.values.assign(kTrackSamples, 1.0);
    speed.values.resize(kTrackSamples);
    for (std::size_t i = 0; i < kTrackSamples; ++i) {
      const double turn = (static_cast<double>(i) + 0.5) / kLapSamples;
      // A metre or so towards the inside or the outside of the oval.
      const auto on = vexo::bench::oval_point(turn);
      const double wide = 1.0 + 0.003 * std::sin(0.37 * static_cast<double>(i));
      const std::array<double, 2> p = {
          vexo::bench::kOvalLat0 + wide * (on[0] - vexo::bench::kOvalLat0),
          vexo::bench::kOvalLng0 + wide * (on[1] - vexo::bench::kOvalLng0)};
      d.time[i] = static_cast<double>(i) * 0.05;
      lat.values[i] = p[0];
      lng.values[i] = p[1];
      speed.values[i] = 150.0 + 50.0 * std::sin(6.0 * std::numbers::pi * turn);
    }
    d.channels = {std::move(lat), std::move(lng), std::move(valid), std::move(speed)};
    return d;
  }();
  return ds;
}

double plain_pass(const vexo::Dataset& ds) {
  const vexo::Samples& lat = ds.channels[0].values;
  const vexo::Samples& lng = ds.channels[1].values;
  double sum = 0.0;
  for (std::size_t i = 0; i < lat.size(); ++i) sum += lat[i] + lng[i];
  return sum;
}

// What the track's output alone costs: its times and points sized in fresh large pages, as
// gps_track_points sizes them, and dropped.
std::size_t fresh_track_memory(std::size_t n) {
  vexo::TrackPoints track;
  track.times.reserve(n);
  vexo::platform::prefer_large_pages(track.times.data(), n * sizeof(double));
  track.times.resize(n);
  track.points.reserve(n);
  vexo::platform::prefer_large_pages(track.points.data(), n * sizeof(track.points[0]));
  track.points.resize(n);
  return track.times.size() + track.points.size();
}

// The gate and the three split lines of both recomputation benchmarks.
struct OvalLines {
  vexo::LapConfig config;
  std::vector<vexo::Seg> splits;
};

OvalLines oval_lines() {
  OvalLines l;
  const vexo::Seg gate = vexo::bench::oval_line_across(0.0);
  l.config.gate = vexo::GateConfig{gate.a, gate.b};
  l.splits = {vexo::bench::oval_line_across(0.25), vexo::bench::oval_line_across(0.5),
              vexo::bench::oval_line_across(0.75)};
  return l;
}

// What one recomputation leaves: the laps and their sectors (the top speeds are dropped).
struct Recomputed {
  std::vector<vexo::Lap> laps;
  std::vector<std::vector<double>> sectors;
};

// Times recompute(session) against the plain pass in every iteration; after() runs untimed
// behind each. The laps and lap 2's sector count are counters, so that both paths show the
// same cut.
template <class Recompute, class After>
void time_recomputation(benchmark::State& state, const Recompute& recompute, const After& after) {
  const vexo::Dataset& ds = oval_session();
  Timing timing;
  Recomputed last;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(plain_pass(ds));
    const auto t1 = Clock::now();
    last = recompute(ds);
    const auto t2 = Clock::now();
    timing.add(state, t0, t1, t2);
    after();
  }
  timing.report(state, "plain", "laps");
  state.counters["laps"] = static_cast<double>(last.laps.size());
  state.counters["sectors_lap2"] =
      static_cast<double>(last.sectors.size() > 1 ? last.sectors[1].size() : 0);
}

void BM_LapRecomputation(benchmark::State& state) {
  const OvalLines lines = oval_lines();
  const auto recompute = [&](const vexo::Dataset& ds) {
    const vexo::LapCrossings crossings =
        vexo::lap_crossings(ds, lines.config.gate, lines.splits, "gps_lat", "gps_lng");
    Recomputed r;
    r.laps = vexo::compute_laps(ds, lines.config, crossings.gate, "gps_lat", "gps_lng");
    r.sectors = vexo::compute_lap_sectors(r.laps, crossings.splits);
    benchmark::DoNotOptimize(vexo::lap_top_speeds(ds, r.laps).data());
    return r;
  };
  time_recomputation(state, recompute, [] {});
}
BENCHMARK(BM_LapRecomputation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LapRecomputationOnTrack(benchmark::State& state) {
  const OvalLines lines = oval_lines();
  const auto recompute = [&](const vexo::Dataset& ds) {
    const vexo::TrackPoints track = vexo::gps_track_points(ds, "gps_lat", "gps_lng");
    Recomputed r;
    r.laps = vexo::compute_laps(ds, lines.config, track);
    r.sectors = vexo::compute_lap_sectors(r.laps, lines.splits, track);
    benchmark::DoNotOptimize(vexo::lap_top_speeds(ds, r.laps).data());
    return r;
  };
  // One untimed run first: the process's first large allocations pay for setting up the
  // system's large pages, once.
  benchmark::DoNotOptimize(recompute(oval_session()).laps.data());
  double fresh_s = 0.0;
  const auto fresh = [&] {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(fresh_track_memory(kTrackSamples));
    fresh_s += seconds(t0, Clock::now());
  };
  time_recomputation(state, recompute, fresh);
  state.counters["fresh_track_ms"] = 1e3 * fresh_s / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LapRecomputationOnTrack)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// [SECTION] joined laps

constexpr std::size_t kJoinChannels = 10;
constexpr std::size_t kLapSamplesAt1kHz = 100'000;  // laps of 100 s

// Ten channels on the session's base, sampled at 1 kHz for twice the chosen laps: every
// other lap is chosen.
vexo::Dataset long_session(std::size_t chosen) {
  const std::size_t n = 2 * chosen * kLapSamplesAt1kHz;
  vexo::Dataset d;
  d.time.resize(n);
  for (std::size_t i = 0; i < n; ++i) d.time[i] = static_cast<double>(i) * 0.001;
  for (std::size_t c = 0; c < kJoinChannels; ++c) {
    vexo::Channel ch{.name = "ch" + std::to_string(c)};
    ch.values.resize(n);
    for (std::size_t i = 0; i < n; ++i) ch.values[i] = static_cast<double>(i + c);
    d.channels.push_back(std::move(ch));
  }
  return d;
}

std::vector<vexo::Lap> chosen_laps(std::size_t chosen) {
  std::vector<vexo::Lap> laps;
  for (std::size_t k = 1; k < 2 * chosen; k += 2) {
    // Ends 0.5 ms inside the lap so that no sample is taken twice.
    laps.push_back({k + 1, 100.0 * static_cast<double>(k),
                    100.0 * static_cast<double>(k + 1) - 0.0005, false});
  }
  return laps;
}

// The same samples copied into fresh vectors, by index ranges known beforehand, one channel
// per task on the same pool and with the same large-page advice as the join: a floor that
// paid a fault per small page, or ran on one core, would be slower than what it bounds.
std::vector<vexo::Samples> plain_copy(const vexo::Dataset& ds, const std::vector<vexo::Lap>& laps) {
  std::vector<vexo::Samples> out(ds.channels.size());
  const auto copy = [&](std::size_t c) {
    const vexo::Samples& v = ds.channels[c].values;
    out[c] = vexo::fresh_sample_room(laps.size() * kLapSamplesAt1kHz);
    for (const vexo::Lap& lap : laps) {
      const auto first = static_cast<std::ptrdiff_t>(std::llround(lap.start * 1000.0));
      out[c].insert(out[c].end(), v.begin() + first,
                    v.begin() + first + static_cast<std::ptrdiff_t>(kLapSamplesAt1kHz));
    }
  };
  if (!vexo::parallel_for(ds.channels.size(), copy)) std::abort();
  return out;
}

void BM_ConcatenateLaps(benchmark::State& state) {
  const auto chosen = static_cast<std::size_t>(state.range(0));
  const vexo::Dataset ds = long_session(chosen);
  const std::vector<vexo::Lap> laps = chosen_laps(chosen);
  Timing timing;
  std::size_t values = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      const auto copy = plain_copy(ds, laps);
      benchmark::DoNotOptimize(copy.data());
    }
    const auto t1 = Clock::now();
    {
      const vexo::JoinedLaps joined = vexo::concatenate_laps(ds, laps);
      benchmark::DoNotOptimize(joined.dataset.time.data());
      values = joined.dataset.channels.size() * joined.dataset.channels[0].values.size();
    }
    const auto t2 = Clock::now();
    timing.add(state, t0, t1, t2);
  }
  timing.report(state, "copy", "join");
  state.counters["values"] = static_cast<double>(values);
}

}  // namespace

int main(int argc, char** argv) {
  auto* join = benchmark::RegisterBenchmark("BM_ConcatenateLaps", BM_ConcatenateLaps)
                   ->Arg(10)
                   ->UseManualTime()
                   ->Unit(benchmark::kMillisecond)
                   ->Iterations(3);
  if (const char* large = std::getenv("VEXO_BENCH_1E8"); large && std::string_view(large) == "1")
    join->Arg(100);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
