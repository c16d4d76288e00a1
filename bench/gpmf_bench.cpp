// GPMF extraction of an hour of telemetry: a GoPro-like MP4 whose metadata track holds 3,600
// one-second payloads, the real HERO7 track's payloads repeated. Throughput is over the
// telemetry bytes; the extraction runs on the program's worker pool, as in the program.
//
// Argument fresh:1: every large array comes from fresh pages, as when the program opens its
// first video (malloc maps each large array anew); fresh:0: malloc keeps freed memory and
// hands it back, which hides the page faults. BM_FreshOutputFloor sizes the same series
// (times, values, GPS states) from fresh pages on the same pool, their pages prepared as the
// extraction prepares them (one prepared block), and writes them once: the floor of fresh:1.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "data/camera_reader_pool.h"
#include "kelo-gpmf/fresh_pages.h"
#include "kelo-gpmf/lib.h"
#include "kelo-mp4/worker_pool.h"

namespace {

namespace fs = std::filesystem;
using Buf = std::vector<std::uint8_t>;

void put32(Buf& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
void put(Buf& b, std::string_view s) {
  b.insert(b.end(), s.begin(), s.end());
}
Buf box(std::string_view type, const Buf& payload) {
  Buf b;
  put32(b, static_cast<std::uint32_t>(payload.size() + 8));
  put(b, type);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
Buf full(std::string_view type, std::initializer_list<std::uint32_t> words) {
  Buf p{0, 0, 0, 0};
  for (std::uint32_t w : words) put32(p, w);
  return box(type, p);
}
Buf cat(std::initializer_list<Buf> parts) {
  Buf b;
  for (const Buf& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

struct Made {
  fs::path path;
  std::uint64_t telemetry_bytes = 0;
};

Made make_hour() {
  std::ifstream in(VEXO_REALDATA_DIR "/gpmf/gopro2gpx_hero07.bin", std::ios::binary);
  const Buf track{std::istreambuf_iterator<char>(in), {}};
  const auto offsets = kelo::gpmf::find_devc_offsets(track);
  std::vector<Buf> payloads;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const std::size_t end = i + 1 < offsets.size() ? offsets[i + 1] : track.size();
    payloads.emplace_back(track.begin() + static_cast<std::ptrdiff_t>(offsets[i]),
                          track.begin() + static_cast<std::ptrdiff_t>(end));
  }
  constexpr std::uint32_t kSamples = 3600;
  Buf media, stsz{0, 0, 0, 0, 0, 0, 0, 0}, stco{0, 0, 0, 0};
  put32(stsz, kSamples);
  put32(stco, kSamples);
  const std::uint32_t media_start = 20 + 8;
  for (std::uint32_t i = 0; i < kSamples; ++i) {
    const Buf& p = payloads[i % payloads.size()];
    put32(stsz, static_cast<std::uint32_t>(p.size()));
    put32(stco, media_start + static_cast<std::uint32_t>(media.size()));
    media.insert(media.end(), p.begin(), p.end());
  }
  Buf stsd{0, 0, 0, 0, 0, 0, 0, 1};
  put32(stsd, 16);
  put(stsd, "gpmd");
  stsd.insert(stsd.end(), {0, 0, 0, 0, 0, 0, 0, 1});
  Buf hdlr{0, 0, 0, 0, 0, 0, 0, 0};
  put(hdlr, "meta");
  hdlr.resize(hdlr.size() + 12, 0);
  put(hdlr, std::string_view("\0", 1));
  const Buf stbl = cat({box("stsd", stsd), full("stts", {1, kSamples, 1001}),
                        full("stsc", {1, 1, 1, 1}), box("stsz", stsz), box("stco", stco)});
  const Buf mdia = cat({full("mdhd", {0, 0, 1000, kSamples * 1001}), box("hdlr", hdlr),
                        box("minf", box("stbl", stbl))});
  const Buf moov =
      box("moov", cat({full("mvhd", {0, 0, 1000, kSamples * 1001}),
                       box("trak", cat({full("tkhd", {0, 0, 1, 0}), box("mdia", mdia)}))}));
  Buf ftyp;
  put32(ftyp, 20);
  put(ftyp, std::string_view("ftypmp41\0\0\0\0mp41", 16));
  const Buf file = cat({ftyp, box("mdat", media), moov});
  Made m{fs::temp_directory_path() / "kelo_gpmf_bench_hour.mp4", media.size()};
  std::ofstream(m.path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return m;
}

// Made once for all the benchmarks, removed when the run ends.
const Made& hour_file() {
  struct Kept {
    Made m = make_hour();
    ~Kept() { fs::remove(m.path); }
  };
  static const Kept kept;
  return kept.m;
}

void use_fresh_pages(bool fresh) {
  // A fixed threshold also stops malloc from raising it after a free.
  mallopt(M_MMAP_THRESHOLD, fresh ? 128 << 10 : 64 << 20);
  mallopt(M_TRIM_THRESHOLD, fresh ? 128 << 10 : 256 << 20);
}

void BM_ExtractHour(benchmark::State& state) {
  vexo::use_worker_pool_for_camera_readers();
  const Made& m = hour_file();
  use_fresh_pages(state.range(0) != 0);
  for (auto _ : state) {
    auto t = kelo::gpmf::load_gpmf_telemetry_file(m.path);
    if (!std::holds_alternative<kelo::gpmf::GpmfTelemetry>(t))
      state.SkipWithError("extraction failed");
    benchmark::DoNotOptimize(t);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.telemetry_bytes));
}
BENCHMARK(BM_ExtractHour)
    ->ArgName("fresh")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FreshOutputFloor(benchmark::State& state) {
  vexo::use_worker_pool_for_camera_readers();
  const Made& m = hour_file();
  // The sizes of the hour's series, taken once.
  auto t = kelo::gpmf::load_gpmf_telemetry_file(m.path);
  std::vector<std::size_t> sizes;
  for (const auto& s : std::get<kelo::gpmf::GpmfTelemetry>(t).series) {
    sizes.push_back(s.times.size());
    sizes.push_back(s.values.size());
    sizes.push_back(s.gps_quality.size() * 3);
  }
  std::size_t room = 0;
  for (std::size_t n : sizes) room += kelo::gpmf::block_room(n * sizeof(double));
  use_fresh_pages(true);
  for (auto _ : state) {
    // One block for them all, as the extraction lays out a long track's series.
    const auto block = kelo::gpmf::prepared_block(room);
    std::vector<kelo::gpmf::UnwrittenArray<double>> arrays;
    for (std::size_t n : sizes) {
      arrays.push_back(kelo::gpmf::array_in<double>(block));
      arrays.back().resize(n);
    }
    (void)kelo::mp4::parallel_for(
        arrays.size(), [&](std::size_t k) { std::fill(arrays[k].begin(), arrays[k].end(), 1.0); });
    benchmark::DoNotOptimize(arrays);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.telemetry_bytes));
}
BENCHMARK(BM_FreshOutputFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
