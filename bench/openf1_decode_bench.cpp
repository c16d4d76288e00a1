// Converting one driver's car-data answer of a whole race, 10^6 rows in the service's own shape
// (pretty objects, one key a line, with the keys the program does not read), into channels.
//
//   BM_OpenF1CarData  goals: ≥ 100 MB/s of answer on one core (bytes_per_second), and a peak
//                     memory of the conversion ≤ 2 × the channels it made (values and time
//                     bases held), reported as peak_over_channels.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/samples.h"
#include "f1/openf1_session.h"
#include "peak_memory.h"

namespace {

constexpr std::size_t kRows = 1'000'000;

// A row every 50 ms from 06:00 UTC (the service samples at about 4 Hz; a million rows at that
// rate would run past midnight, and the dates here keep one day), with values that change the
// way a lap does, so that no number is the same short text every row.
std::string car_data_answer() {
  std::string body = "[\n";
  body.reserve(kRows * 240);
  char row[320];
  for (std::size_t i = 0; i < kRows; ++i) {
    const long long us = 6LL * 3600 * 1'000'000 + static_cast<long long>(i) * 50'000 +
                         static_cast<long long>(i % 7) * 1'000;
    const long long s = us / 1'000'000;
    const int phase = static_cast<int>(i % 300);
    const int throttle = phase < 200 ? 100 : (phase < 240 ? 0 : (phase - 240) * 100 / 60);
    const int brake = phase >= 200 && phase < 240 ? 100 : 0;
    const int speed = 90 + phase * 230 / 300;
    const int n_gear = 2 + phase * 6 / 300;
    const int rpm = 8000 + (phase * 37) % 4000;
    const int drs = phase > 100 && phase < 180 ? 12 : 8;
    const int n =
        std::snprintf(row, sizeof row,
                      " {\n  \"date\": \"2025-03-23T%02lld:%02lld:%02lld.%06lld+00:00\",\n"
                      "  \"session_key\": 9998,\n  \"rpm\": %d,\n"
                      "  \"meeting_key\": 1255,\n  \"n_gear\": %d,\n"
                      "  \"driver_number\": 1,\n  \"drs\": %d,\n  \"throttle\": %d,\n"
                      "  \"speed\": %d,\n  \"brake\": %d\n }%s\n",
                      s / 3600 % 24, s / 60 % 60, s % 60, us % 1'000'000, rpm, n_gear, drs,
                      throttle, speed, brake, i + 1 < kRows ? "," : "");
    body.append(row, static_cast<std::size_t>(n));
  }
  body += "]\n";
  return body;
}

// Values and time bases, each storage counted once however many channels share it.
double channel_bytes(const vexo::Dataset& ds) {
  double bytes = 0.0;
  std::vector<const vexo::Samples*> seen;
  for (const vexo::Channel& ch : ds.channels) {
    bytes += static_cast<double>(ch.values.size() * sizeof(double));
    if (!ch.time || std::find(seen.begin(), seen.end(), &*ch.time) != seen.end()) continue;
    seen.push_back(&*ch.time);
    bytes += static_cast<double>(ch.time->size() * sizeof(double));
  }
  return bytes;
}

void BM_OpenF1CarData(benchmark::State& state) {
  // A fixed threshold keeps every column on pages of its own, as on the first load of a
  // program: with glibc's moving threshold a later round would reuse the freed heap of the
  // round before and hide the page faults.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  const std::string body = car_data_answer();
  const vexo::Session session{
      .session_key = 9998, .session_name = "Race", .circuit_short_name = "Shanghai", .year = 2025};
  const vexo::Driver driver{.driver_number = 1, .name_acronym = "VER"};
  double worst = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto before = vexo::bench::current_rss();
    vexo::bench::reset_peak_rss();
    state.ResumeTiming();
    auto load =
        vexo::openf1_driver_load_from_bodies(session, driver, body, std::nullopt, std::nullopt);
    state.PauseTiming();
    if (!load) {
      state.SkipWithError(load.error().c_str());
      break;
    }
    // A generator that let times run backwards would measure the dropping of rows instead.
    if (load->dataset.channels.size() != 6 || load->dataset.channels[0].values.size() != kRows) {
      state.SkipWithError("the answer's rows did not all become samples");
      break;
    }
    const double peak = static_cast<double>(vexo::bench::peak_rss() - before);
    worst = std::max(worst, peak / channel_bytes(load->dataset));
    benchmark::DoNotOptimize(load);
    load = vexo::Err("");  // freed outside the timed step
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(body.size()));
  state.counters["peak_over_channels"] = worst;
}
BENCHMARK(BM_OpenF1CarData)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
