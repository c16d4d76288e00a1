// GPMF extraction of an hour of telemetry: a GoPro-like MP4 whose metadata track holds 3,600
// one-second payloads, the real HERO7 track's payloads repeated. Throughput is over the
// telemetry bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "kelo-gpmf/lib.h"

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

void BM_ExtractHour(benchmark::State& state) {
  const Made m = make_hour();
  for (auto _ : state) {
    auto t = kelo::gpmf::load_gpmf_telemetry_file(m.path);
    if (!std::holds_alternative<kelo::gpmf::GpmfTelemetry>(t))
      state.SkipWithError("extraction failed");
    benchmark::DoNotOptimize(t);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.telemetry_bytes));
  fs::remove(m.path);
}
BENCHMARK(BM_ExtractHour)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
