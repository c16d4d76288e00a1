// Opening a 200 MB Cosworth PDS file: 20 Int16 channels of 5,000,000 samples in blocks of
// 10,000, with a conversion record per channel.
//
//   BM_OpenPds  goals: ≥ 300 MB/s on a machine with warm memory; at most 1.2 × a fresh-
//               memory fill of the same output (over_fresh_fill, the floor measured in the
//               same run); channels with the same blocks share one time base, halving that
//               output against a time base each (decoded_MB against own_times_MB); peak
//               memory ≤ 1.2 × the decoded arrays (peak_over_decoded). See open_logger_file.h.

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
constexpr std::size_t kBlock = 10'000;
constexpr std::size_t kBlocks = kChannels * kSamples / kBlock;

template <class T>
void put(std::vector<char>& b, std::size_t off, T v) {
  std::memcpy(&b[off], &v, sizeof v);
}

std::filesystem::path make_file() {
  const auto path = std::filesystem::temp_directory_path() / "vexo_pds_bench.pds";
  const std::size_t names = 144 + 32 * 2;
  const std::size_t index = names + 304 * kChannels;
  const std::size_t data = index + 64 * kBlocks + 16;
  std::vector<char> head(data, 0);
  put<std::uint32_t>(head, 0, 1);
  const std::uint16_t date[8] = {2025, 6, 6, 14, 10, 20, 30, 0};
  std::memcpy(&head[24], date, sizeof date);
  put<std::uint32_t>(head, 144, 1);
  put<std::uint32_t>(head, 148, 3);
  put<std::uint64_t>(head, 152, kChannels);
  put<std::uint64_t>(head, 160, names);
  put<std::uint32_t>(head, 176, 1);
  put<std::uint32_t>(head, 180, 1);
  put<std::uint64_t>(head, 184, kBlocks);
  put<std::uint64_t>(head, 192, index);
  for (std::size_t c = 0; c < kChannels; ++c) {
    const std::string name = "ch" + std::to_string(c);
    for (std::size_t i = 0; i < name.size(); ++i) head[names + 304 * c + 8 + 2 * i] = name[i];
    head[names + 304 * c + 208] = 2;  // Int16
  }
  // Channel after channel, each one's blocks in time order.
  for (std::size_t j = 0; j < kBlocks; ++j) {
    const std::size_t c = j / (kSamples / kBlock), k = j % (kSamples / kBlock);
    const std::size_t r = index + 64 * j;
    put<std::uint64_t>(head, r + 16, k * kBlock * 100'000);
    put<std::uint32_t>(head, r + 24, 100'000);
    put<std::uint32_t>(head, r + 28, kBlock);
    put<std::uint32_t>(head, r + 56, std::uint32_t(data + j * kBlock * 2));
    put<std::uint32_t>(head, r + 68, std::uint32_t(c));
  }
  std::ofstream out(path, std::ios::binary);
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  std::vector<std::int16_t> samples(kSamples);
  for (std::size_t c = 0; c < kChannels; ++c) {
    for (std::size_t i = 0; i < kSamples; ++i) samples[i] = static_cast<std::int16_t>((i * (c + 3)) % 20000 - 10000);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
  }
  std::string xml;
  for (std::size_t c = 0; c < kChannels; ++c) {
    xml += "<PcodeRecord name=\"ch" + std::to_string(c) +
           "\" dataType=\"Int16\"><mathNode xsi:type=\"BinaryNode\" mathOperator=\"mult\">"
           "<a xsi:type=\"ChannelNode\"/><b xsi:type=\"ConstNode\" value=\"0.01\"/></mathNode></PcodeRecord>\n";
  }
  out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
  return path;
}

void BM_OpenPds(benchmark::State& state) { vexo::bench::open_logger_file(state, make_file()); }
BENCHMARK(BM_OpenPds)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
