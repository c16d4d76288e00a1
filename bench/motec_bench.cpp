// Opening a 200 MB MoTeC .ld file: 20 channels of 5,000,000 signed 16-bit samples with a
// decimal scaling, through the dispatcher as the open command does it.
//
//   BM_OpenLd   goals: ≥ 300 MB/s on a machine with warm memory; at most 1.2 × a fresh-
//               memory fill of the same output (over_fresh_fill, the floor measured in the
//               same run); the channels' one shared time base halves that output against a
//               time base each (decoded_MB against own_times_MB); peak memory ≤ 1.2 × the
//               decoded arrays (peak_over_decoded). See open_logger_file.h.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "open_logger_file.h"

namespace {

constexpr std::size_t kChannels = 20;
constexpr std::size_t kSamples = 5'000'000;
constexpr std::size_t kFirst = 0x400;
constexpr std::size_t kRecord = 124;

void put32(std::vector<char>& b, std::size_t off, std::uint32_t v) { std::memcpy(&b[off], &v, 4); }
void put16(std::vector<char>& b, std::size_t off, std::uint16_t v) { std::memcpy(&b[off], &v, 2); }

std::filesystem::path make_file() {
  const auto path = std::filesystem::temp_directory_path() / "vexo_motec_bench.ld";
  const std::size_t data_area = kFirst + kChannels * kRecord;
  std::vector<char> head(data_area, 0);
  put32(head, 0, 0x40);
  put32(head, 8, kFirst);
  put32(head, 12, data_area);
  put16(head, 86, kChannels);
  std::memcpy(&head[94], "14/06/2025", 10);
  std::memcpy(&head[126], "10:20:30", 8);
  for (std::size_t c = 0; c < kChannels; ++c) {
    const std::size_t r = kFirst + c * kRecord;
    put32(head, r, c ? std::uint32_t(r - kRecord) : 0);
    put32(head, r + 4, c + 1 < kChannels ? std::uint32_t(r + kRecord) : 0);
    put32(head, r + 8, std::uint32_t(data_area + c * kSamples * 2));
    put32(head, r + 12, kSamples);
    put16(head, r + 20, 2);
    put16(head, r + 22, 100);
    put16(head, r + 26, 1);
    put16(head, r + 28, 1);
    put16(head, r + 30, 1);
    const std::string name = "channel " + std::to_string(c);
    std::memcpy(&head[r + 32], name.data(), name.size());
    head[r + 101] = 1;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  std::vector<std::int16_t> samples(kSamples);
  for (std::size_t c = 0; c < kChannels; ++c) {
    for (std::size_t i = 0; i < kSamples; ++i) samples[i] = static_cast<std::int16_t>((i * (c + 3)) % 20000 - 10000);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
  }
  return path;
}

void BM_OpenLd(benchmark::State& state) { vexo::bench::open_logger_file(state, make_file()); }
BENCHMARK(BM_OpenLd)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
