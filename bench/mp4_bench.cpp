// Probing a 4 GB camera file whose movie box sits at the end behind a 64-bit media-data box:
// the probe reads box headers and the moov only. The file is sparse, so it costs no disk.
// Counters: peak resident memory during the probe, and the probe's own time per iteration.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "kelo-mp4/boxes.h"
#include "peak_memory.h"

namespace {

namespace fs = std::filesystem;

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// The moov of the real HERO5 Karma file (five tracks, ~2,000 samples).
std::vector<std::uint8_t> karma_moov() {
  std::ifstream in(VEXO_REALDATA_DIR "/gpmf/gpmf-parser_karma.mp4", std::ios::binary);
  const std::vector<std::uint8_t> d{std::istreambuf_iterator<char>(in), {}};
  std::size_t i = 0;
  while (i + 8 <= d.size()) {
    const std::uint32_t size =
        (std::uint32_t{d[i]} << 24) | (d[i + 1] << 16) | (d[i + 2] << 8) | d[i + 3];
    if (d[i + 4] == 'm' && d[i + 5] == 'o' && d[i + 6] == 'o' && d[i + 7] == 'v') {
      return {d.begin() + static_cast<std::ptrdiff_t>(i),
              d.begin() + static_cast<std::ptrdiff_t>(i + size)};
    }
    if (size < 8) break;
    i += size;
  }
  return {};
}

fs::path make_sparse_file() {
  const fs::path p = fs::temp_directory_path() / "kelo_mp4_bench_4gb.mp4";
  const std::uint64_t mdat_size = 4ull << 30;
  std::vector<std::uint8_t> head;
  put32(head, 20);
  for (char c : std::string_view("ftypmp41\0\0\0\0mp41", 16))
    head.push_back(static_cast<std::uint8_t>(c));
  put32(head, 1);
  for (char c : std::string_view("mdat")) head.push_back(static_cast<std::uint8_t>(c));
  put32(head, static_cast<std::uint32_t>(mdat_size >> 32));
  put32(head, static_cast<std::uint32_t>(mdat_size));
  const auto moov = karma_moov();
  const int fd = ::open(p.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (fd < 0) return {};
  (void)!::pwrite(fd, head.data(), head.size(), 0);
  (void)!::pwrite(fd, moov.data(), moov.size(), static_cast<off_t>(20 + mdat_size));
  ::close(fd);
  return p;
}

void BM_ProbeSparse4GB(benchmark::State& state) {
  const fs::path p = make_sparse_file();
  if (p.empty()) {
    state.SkipWithError("cannot write the sparse file");
    return;
  }
  std::uint64_t peak = 0;
  for (auto _ : state) {
    vexo::bench::reset_peak_rss();
    const std::uint64_t before = vexo::bench::current_rss();
    auto reader = kelo::mp4::FileReader::open(p);
    auto info = kelo::mp4::probe_mp4_file(std::move(std::get<kelo::mp4::FileReader>(reader)));
    if (!std::holds_alternative<kelo::mp4::Mp4Info>(info)) state.SkipWithError("probe failed");
    benchmark::DoNotOptimize(info);
    const std::uint64_t after = vexo::bench::peak_rss();
    peak = std::max(peak, after > before ? after - before : 0);
  }
  state.counters["peak_extra_MB"] = static_cast<double>(peak) / 1e6;
  fs::remove(p);
}
BENCHMARK(BM_ProbeSparse4GB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
