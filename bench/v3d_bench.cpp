// Reading and writing a session of 100 channels × 1,000,000 samples.
//
//   BM_BareInflate        libdeflate alone on the same blobs, into buffers made beforehand:
//                         the floor a reader cannot go under
//   BM_BareInflateFresh   the same into buffers allocated for each pass
//   BM_Read/threads       our reader on 1 thread (goal: ≥ 75 % of the bare inflate's speed)
//                         and on every core (goal: ≥ 0.5 × cores × the 1-thread speed)
//   BM_Write/threads      our writer on 1 thread and on every core (goal: speed-up ≥ 0.6 × cores)
//
// Read benchmarks report the peak resident memory during one read beside the file size and
// the decoded arrays, so that the blobs in flight show as the difference.

#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/platform.h"
#include "data/dataset.h"
#include "data/v3d_reader.h"
#include "data/v3d_writer.h"

namespace {

constexpr std::size_t kChannels = 100;
constexpr std::size_t kSamples = 1'000'000;

// Deterministic noise, so every run measures the same file.
struct Noise {
  std::uint64_t s = 0x9e3779b97f4a7c15ULL;
  double next() {  // in [-1, 1)
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<double>(s >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }
};

// A plausible logger session: sensors on grids of ADC steps, float channels, GPS doubles and a
// few slow flags, all on one 100 Hz time base.
const vexo::Dataset& session() {
  static const vexo::Dataset ds = [] {
    vexo::Dataset d;
    d.time.resize(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i) d.time[i] = static_cast<double>(i) * 0.01;
    Noise noise;
    for (std::size_t c = 0; c < kChannels; ++c) {
      vexo::Channel ch;
      ch.name = "ch" + std::to_string(c);
      ch.values.resize(kSamples);
      const double f = 0.0005 * static_cast<double>(c + 1);
      for (std::size_t i = 0; i < kSamples; ++i) {
        const double x = std::sin(static_cast<double>(i) * f) + 0.05 * noise.next();
        double v;
        if (c < 40) {
          v = std::round(x * 2000.0) * 0.005;  // 16-bit sensor steps
        } else if (c < 70) {
          v = static_cast<float>(x * 100.0);  // float sensors
        } else if (c < 90) {
          v = 45.0 + x * 1e-3;  // positions
        } else {
          v = std::round((x + 1.0) * 3.0);  // gears, flags
        }
        ch.values[i] = v;
      }
      d.channels.push_back(std::move(ch));
    }
    return d;
  }();
  return ds;
}

const std::vector<std::uint8_t>& file_bytes() {
  static const std::vector<std::uint8_t> bytes =
      std::move(vexo::encode_v3d_bytes(session(), vexo::LapConfig{}, {}).value());
  return bytes;
}

struct Blob {
  const std::uint8_t* z;
  std::uint32_t zlen;
  std::uint32_t raw_len;
};

std::vector<Blob> blobs_of(const std::vector<std::uint8_t>& f) {
  std::uint32_t meta_zlen, count;
  std::memcpy(&meta_zlen, f.data() + 8, 4);
  std::size_t pos = 16 + meta_zlen;
  std::memcpy(&count, f.data() + pos, 4);
  pos += 4;
  std::vector<Blob> out;
  for (std::uint32_t i = 0; i < count; ++i) {
    Blob b{};
    std::memcpy(&b.zlen, f.data() + pos, 4);
    std::memcpy(&b.raw_len, f.data() + pos + 4, 4);
    b.z = f.data() + pos + 8;
    out.push_back(b);
    pos += 8 + b.zlen;
  }
  return out;
}

std::uint64_t raw_total(const std::vector<Blob>& blobs) {
  std::uint64_t total = 0;
  for (const Blob& b : blobs) total += b.raw_len;
  return total;
}

// Peak resident memory since the last reset, in bytes (Linux; 0 elsewhere).
void reset_peak_rss() {
  std::ofstream("/proc/self/clear_refs") << "5";
}
std::uint64_t peak_rss() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}
std::uint64_t current_rss() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

void BM_BareInflate(benchmark::State& state) {
  const auto blobs = blobs_of(file_bytes());
  std::vector<std::unique_ptr<std::uint8_t[]>> out;
  for (const Blob& b : blobs) out.emplace_back(new std::uint8_t[b.raw_len]);
  for (std::size_t i = 0; i < blobs.size(); ++i) std::memset(out[i].get(), 0, blobs[i].raw_len);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    for (std::size_t i = 0; i < blobs.size(); ++i) {
      std::size_t actual = 0;
      libdeflate_zlib_decompress(d, blobs[i].z, blobs[i].zlen, out[i].get(), blobs[i].raw_len,
                                 &actual);
      benchmark::DoNotOptimize(out[i].get());
    }
  }
  libdeflate_free_decompressor(d);
  state.SetItemsProcessed(state.iterations() * kChannels * kSamples);
  state.counters["raw_MB"] = static_cast<double>(raw_total(blobs)) / 1e6;
}
BENCHMARK(BM_BareInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same into buffers allocated for each pass, as any reader must: the page faults of
// fresh memory are part of what reading costs.
void BM_BareInflateFresh(benchmark::State& state) {
  const auto blobs = blobs_of(file_bytes());
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    for (const Blob& b : blobs) {
      std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[b.raw_len]);
      std::size_t actual = 0;
      libdeflate_zlib_decompress(d, b.z, b.zlen, out.get(), b.raw_len, &actual);
      benchmark::DoNotOptimize(out.get());
    }
  }
  libdeflate_free_decompressor(d);
  state.SetItemsProcessed(state.iterations() * kChannels * kSamples);
}
BENCHMARK(BM_BareInflateFresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Read(benchmark::State& state) {
  const auto& bytes = file_bytes();
  const std::size_t threads = state.range(0) == 0 ? vexo::platform::core_count() : state.range(0);
  double peak_over_base = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::uint64_t base = current_rss();
    reset_peak_rss();
    state.ResumeTiming();
    auto r = vexo::parse_v3d_bytes(bytes, "bench", threads);
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    peak_over_base = std::max(peak_over_base, static_cast<double>(peak_rss() - base));
    { auto drop = std::move(r); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kChannels * kSamples);
  state.counters["threads"] = static_cast<double>(threads);
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["decoded_MB"] = static_cast<double>((kChannels + 1) * kSamples * 8) / 1e6;
  state.counters["peak_MB"] = peak_over_base / 1e6;
}
BENCHMARK(BM_Read)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Write(benchmark::State& state) {
  const auto& ds = session();
  const std::size_t threads = state.range(0) == 0 ? vexo::platform::core_count() : state.range(0);
  std::size_t size = 0;
  for (auto _ : state) {
    auto r = vexo::encode_v3d_bytes(ds, vexo::LapConfig{}, {}, threads);
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    size = r->size();
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kChannels * kSamples);
  state.counters["threads"] = static_cast<double>(threads);
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_Write)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
