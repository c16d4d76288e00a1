// Reading and writing a session of 100 channels × 1,000,000 samples.
//
//   BM_BareInflate        libdeflate alone on the same blobs, into buffers made beforehand:
//                         the floor a reader cannot go under
//   BM_BareInflateFresh   the same into buffers allocated for each pass
//   BM_Read/threads       our reader on 1 thread (goal: ≥ 75 % of the bare inflate's speed)
//                         and on every core (goal: ≥ 0.5 × cores × the 1-thread speed)
//   BM_Write/threads      our writer on 1 thread and on every core (goal: speed-up ≥ 0.6 × cores)
//   BM_ReadPair           in each iteration, one reading on 1 thread, one on every core and the
//                         bare inflate: speed-up (goal ≥ 0.5 × cores) and 1-thread read over
//                         the bare inflate into fresh blocks advised as the reader's arrays
//                         are (goal ≤ 1.33; over the inflate into written buffers beside it,
//                         read_1_vs_written_bare), paired so that a load that comes and goes on the
//                         machine falls on both sides of each ratio; beside them the same
//                         ratio in CPU time of the calling thread (read_1_cpu_vs_bare), which
//                         other work on the machine barely moves, and the CPU time of the
//                         reading on every core over the one on 1 thread (cpu_all_over_1: the
//                         work the threads add, which bounds the speed-up on an idle machine);
//                         bare_speedup, the bare inflate's own speed-up on every core in the
//                         same iteration, is what the machine gives at that moment; one
//                         reading before the pairs (first_read_1_ms) leaves every side on
//                         memory this process has written before and given back
//   BM_WritePair          the same for writing: speed-up of every core over 1 thread
//                         (goal ≥ 0.6 × cores), and cpu_all_over_1
//   BM_OpenVsFreshRead    the file on disk opened as the program opens it (read_v3d_file, then
//                         the large-page advice of the install), against the floor measured in
//                         the same iteration: the parallel read of the same file into fresh
//                         memory, its blobs inflated there (goal: ratio ≤ 1.5); the file's
//                         bytes alone read the same way are shown beside it (file_read_ms)
//   BM_OpenAdvice         the install's large-page advice alone, on a session read by
//                         read_v3d_file (its arrays advised before they were written) and on
//                         the same arrays copied into memory not advised
//
// Read benchmarks report the peak resident memory during one read beside the file size and
// the decoded arrays, so that the blobs in flight show as the difference.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/large_blocks.h"
#include "base/parallel_for.h"
#include "base/platform.h"
#include "data/dataset.h"
#include "data/v3d_reader.h"
#include "data/v3d_writer.h"
#include "v3d_bench_session.h"

namespace {

using namespace vexo::bench;

struct Blob {
  const std::uint8_t* z;
  std::uint32_t zlen;
  std::uint32_t raw_len;
};

std::vector<Blob> blobs_of(const std::vector<std::uint8_t>& f) {
  std::vector<Blob> out;
  for (const V3dBlobHead& h : v3d_blob_heads(f))
    out.push_back(Blob{f.data() + h.at, h.zlen, h.raw_len});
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

// CPU seconds (user and system) of the calling thread, or of the whole process.
double cpu_seconds(int who) {
  rusage u{};
  if (getrusage(who, &u) != 0) return 0.0;
  const auto s = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  return s(u.ru_utime) + s(u.ru_stime);
}

// Wall and CPU seconds of one call.
struct Spent {
  double wall = 0.0;
  double thread_cpu = 0.0;
  double process_cpu = 0.0;
  Spent& operator+=(const Spent& o) {
    wall += o.wall;
    thread_cpu += o.thread_cpu;
    process_cpu += o.process_cpu;
    return *this;
  }
};
template <class Fn>
Spent spent_on(const Fn& fn) {
  const double thread0 = cpu_seconds(RUSAGE_THREAD);
  const double process0 = cpu_seconds(RUSAGE_SELF);
  const auto t = Clock::now();
  fn();
  return Spent{seconds_since(t), cpu_seconds(RUSAGE_THREAD) - thread0,
               cpu_seconds(RUSAGE_SELF) - process0};
}

void BM_BareInflate(benchmark::State& state) {
  const auto blobs = blobs_of(v3d_file_bytes());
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
  state.SetItemsProcessed(state.iterations() * kV3dChannels * kV3dSamples);
  state.counters["raw_MB"] = static_cast<double>(raw_total(blobs)) / 1e6;
}
BENCHMARK(BM_BareInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same into buffers allocated for each pass, as any reader must: the page faults of
// fresh memory are part of what reading costs.
void BM_BareInflateFresh(benchmark::State& state) {
  const auto blobs = blobs_of(v3d_file_bytes());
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
  state.SetItemsProcessed(state.iterations() * kV3dChannels * kV3dSamples);
}
BENCHMARK(BM_BareInflateFresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Read(benchmark::State& state) {
  const auto& bytes = v3d_file_bytes();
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
  state.SetItemsProcessed(state.iterations() * kV3dChannels * kV3dSamples);
  state.counters["threads"] = static_cast<double>(threads);
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["decoded_MB"] = static_cast<double>((kV3dChannels + 1) * kV3dSamples * 8) / 1e6;
  state.counters["peak_MB"] = peak_over_base / 1e6;
}
BENCHMARK(BM_Read)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Write(benchmark::State& state) {
  const auto& ds = v3d_session();
  const std::size_t threads = state.range(0) == 0 ? vexo::platform::core_count() : state.range(0);
  std::size_t size = 0;
  for (auto _ : state) {
    auto r = vexo::encode_v3d_bytes(ds, vexo::LapConfig{}, {}, threads);
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    size = r->size();
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kV3dChannels * kV3dSamples);
  state.counters["threads"] = static_cast<double>(threads);
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_Write)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// One bare inflate of every blob into buffers written beforehand.
void bare_inflate(const std::vector<Blob>& blobs,
                  const std::vector<std::unique_ptr<std::uint8_t[]>>& out,
                  libdeflate_decompressor* d) {
  for (std::size_t i = 0; i < blobs.size(); ++i) {
    std::size_t actual = 0;
    libdeflate_zlib_decompress(d, blobs[i].z, blobs[i].zlen, out[i].get(), blobs[i].raw_len,
                               &actual);
    benchmark::DoNotOptimize(out[i].get());
  }
}

// One bare inflate of every blob into a block of its own made just before, with the
// memory advice the reader's arrays get: what reading into fresh memory cannot go under.
// The blocks are all held until the pass ends, as a reading's arrays are: a block freed
// before the next is made would hand its pages straight back, so the pass would write the
// same few megabytes of memory a hundred times instead of fresh memory.
void bare_inflate_fresh(const std::vector<Blob>& blobs, libdeflate_decompressor* d) {
  std::vector<vexo::Block> out;
  out.reserve(blobs.size());
  for (const Blob& b : blobs) {
    out.push_back(vexo::make_block(b.raw_len));
    std::size_t actual = 0;
    libdeflate_zlib_decompress(d, b.z, b.zlen, out.back().get(), b.raw_len, &actual);
    benchmark::DoNotOptimize(out.back().get());
  }
}

// The same on `threads` threads, a decompressor each.
void bare_inflate_parallel(const std::vector<Blob>& blobs,
                           const std::vector<std::unique_ptr<std::uint8_t[]>>& out,
                           std::size_t threads) {
  const std::size_t workers = vexo::parallel_workers(blobs.size(), threads);
  std::vector<libdeflate_decompressor*> ds(workers);
  for (auto& d : ds) d = libdeflate_alloc_decompressor();
  const auto inflate_one = [&](std::size_t i, std::size_t worker) {
    std::size_t actual = 0;
    libdeflate_zlib_decompress(ds[worker], blobs[i].z, blobs[i].zlen, out[i].get(),
                               blobs[i].raw_len, &actual);
    benchmark::DoNotOptimize(out[i].get());
  };
  if (!vexo::parallel_for(blobs.size(), inflate_one, threads)) std::abort();
  for (auto* d : ds) libdeflate_free_decompressor(d);
}

void BM_ReadPair(benchmark::State& state) {
  const auto& bytes = v3d_file_bytes();
  const auto blobs = blobs_of(bytes);
  std::vector<std::unique_ptr<std::uint8_t[]>> out;
  for (const Blob& b : blobs) {
    out.emplace_back(new std::uint8_t[b.raw_len]);
    std::memset(out.back().get(), 0, b.raw_len);
  }
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  const std::size_t cores = vexo::platform::core_count();
  Spent one_s, all_s, bare_s, bare_fresh_s, bare_all_s;
  const auto read = [&](std::size_t threads) {
    auto r = vexo::parse_v3d_bytes(bytes, "bench", threads);
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  };
  // Memory this process has not yet written may cost far more at its first touch than memory
  // it gave back (a virtual machine whose host takes back the pages its guest frees backs them
  // anew): one reading beforehand leaves every side on the same kind of fresh memory, pages
  // the system must still clear but that it holds, whichever side comes first.
  const Spent first = spent_on([&] { read(1); });
  for (auto _ : state) {
    const Spent one = spent_on([&] { read(1); });
    const Spent all = spent_on([&] { read(cores); });
    const Spent bare = spent_on([&] { bare_inflate(blobs, out, d); });
    const Spent bare_fresh = spent_on([&] { bare_inflate_fresh(blobs, d); });
    const Spent bare_all = spent_on([&] { bare_inflate_parallel(blobs, out, cores); });
    state.SetIterationTime(one.wall + all.wall + bare.wall + bare_fresh.wall + bare_all.wall);
    one_s += one;
    all_s += all;
    bare_s += bare;
    bare_fresh_s += bare_fresh;
    bare_all_s += bare_all;
  }
  libdeflate_free_decompressor(d);
  state.counters["threads"] = static_cast<double>(cores);
  state.counters["read_1_ms"] = 1e3 * one_s.wall / static_cast<double>(state.iterations());
  state.counters["first_read_1_ms"] = 1e3 * first.wall;
  state.counters["speedup"] = one_s.wall / all_s.wall;
  state.counters["read_1_vs_bare"] = one_s.wall / bare_fresh_s.wall;
  state.counters["read_1_cpu_vs_bare"] = one_s.thread_cpu / bare_fresh_s.thread_cpu;
  state.counters["read_1_vs_written_bare"] = one_s.wall / bare_s.wall;
  state.counters["cpu_all_over_1"] = all_s.process_cpu / one_s.process_cpu;
  state.counters["bare_speedup"] = bare_s.wall / bare_all_s.wall;
}
BENCHMARK(BM_ReadPair)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_WritePair(benchmark::State& state) {
  const auto& ds = v3d_session();
  const std::size_t cores = vexo::platform::core_count();
  Spent one_s, all_s;
  const auto write = [&](std::size_t threads) {
    auto r = vexo::encode_v3d_bytes(ds, vexo::LapConfig{}, {}, threads);
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  };
  for (auto _ : state) {
    const Spent one = spent_on([&] { write(1); });
    const Spent all = spent_on([&] { write(cores); });
    state.SetIterationTime(one.wall + all.wall);
    one_s += one;
    all_s += all;
  }
  state.counters["threads"] = static_cast<double>(cores);
  state.counters["write_1_ms"] = 1e3 * one_s.wall / static_cast<double>(state.iterations());
  state.counters["speedup"] = one_s.wall / all_s.wall;
  state.counters["cpu_all_over_1"] = all_s.process_cpu / one_s.process_cpu;
}
BENCHMARK(BM_WritePair)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_OpenVsFreshRead(benchmark::State& state) {
  benchmark::DoNotOptimize(kFreshLargeBlocks);
  const auto& path = v3d_file_path();
  const std::uint64_t size = std::filesystem::file_size(path);
  const auto heads = v3d_blob_heads(v3d_file_bytes());
  double bytes_s = 0.0, floor_s = 0.0, read_s = 0.0, advice_s = 0.0;
  double peak_over_base = 0.0;
  for (auto _ : state) {
    const auto t00 = Clock::now();
    read_file_fresh(path, size);
    const double bytes = seconds_since(t00);
    const auto t0 = Clock::now();
    inflate_file_fresh(path, heads);
    const double floor = seconds_since(t0);
    const std::uint64_t base = current_rss();
    reset_peak_rss();
    const auto t1 = Clock::now();
    auto r = vexo::read_v3d_file(path);
    const double read = seconds_since(t1);
    if (!r.ok()) {
      state.SkipWithError(r.error().c_str());
      break;
    }
    const auto t2 = Clock::now();
    vexo::prefer_large_pages_for_samples(r->dataset);
    const double advice = seconds_since(t2);
    peak_over_base = std::max(peak_over_base, static_cast<double>(peak_rss() - base));
    state.SetIterationTime(read + advice);
    bytes_s += bytes;
    floor_s += floor;
    read_s += read;
    advice_s += advice;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["file_read_ms"] = 1e3 * bytes_s / n;
  state.counters["floor_ms"] = 1e3 * floor_s / n;
  state.counters["read_ms"] = 1e3 * read_s / n;
  state.counters["advice_ms"] = 1e3 * advice_s / n;
  state.counters["ratio"] = (read_s + advice_s) / floor_s;
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
  state.counters["peak_MB"] = peak_over_base / 1e6;
}
BENCHMARK(BM_OpenVsFreshRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// What the install's advice costs on arrays advised before they were written and on the
// same arrays written without advice (a copy of the session in plain memory).
void BM_OpenAdvice(benchmark::State& state) {
  benchmark::DoNotOptimize(kFreshLargeBlocks);
  const auto& path = v3d_file_path();
  double advised_s = 0.0, plain_s = 0.0;
  for (auto _ : state) {
    auto r = vexo::read_v3d_file(path);
    if (!r.ok()) {
      state.SkipWithError(r.error().c_str());
      break;
    }
    vexo::Dataset plain;
    plain.time.assign(r->dataset.time.begin(), r->dataset.time.end());
    for (const auto& ch : r->dataset.channels) {
      vexo::Channel copy;
      copy.values.assign(ch.values.begin(), ch.values.end());
      plain.channels.push_back(std::move(copy));
    }
    const auto t0 = Clock::now();
    vexo::prefer_large_pages_for_samples(r->dataset);
    const double advised = seconds_since(t0);
    const auto t1 = Clock::now();
    vexo::prefer_large_pages_for_samples(plain);
    const double not_advised = seconds_since(t1);
    state.SetIterationTime(advised);
    advised_s += advised;
    plain_s += not_advised;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["advised_ms"] = 1e3 * advised_s / n;
  state.counters["not_advised_ms"] = 1e3 * plain_s / n;
}
BENCHMARK(BM_OpenAdvice)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
