#pragma once
// The session of 100 channels × 1,000,000 samples the V3D benchmarks read, as bytes, as a
// file on disk, and the floors a reading is measured against: the same file read, and its
// blobs inflated, on every core into fresh memory.
//
// Large blocks are given back to the system when freed (a fixed mmap threshold), so every
// iteration writes fresh pages as a fresh process does: a freed-and-reused buffer would hide
// the page faults, which are most of what reading costs on a machine that pays for them.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/parallel_for.h"
#include "base/platform.h"
#include "data/dataset.h"
#include "data/v3d_writer.h"

namespace vexo::bench {

inline constexpr std::size_t kV3dChannels = 100;
inline constexpr std::size_t kV3dSamples = 1'000'000;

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
inline const vexo::Dataset& v3d_session() {
  static const vexo::Dataset ds = [] {
    vexo::Dataset d;
    d.time.resize(kV3dSamples);
    for (std::size_t i = 0; i < kV3dSamples; ++i) d.time[i] = static_cast<double>(i) * 0.01;
    Noise noise;
    for (std::size_t c = 0; c < kV3dChannels; ++c) {
      vexo::Channel ch;
      ch.name = "ch" + std::to_string(c);
      ch.values.resize(kV3dSamples);
      const double f = 0.0005 * static_cast<double>(c + 1);
      for (std::size_t i = 0; i < kV3dSamples; ++i) {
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

inline const std::vector<std::uint8_t>& v3d_file_bytes() {
  static const std::vector<std::uint8_t> bytes =
      std::move(vexo::encode_v3d_bytes(v3d_session(), vexo::LapConfig{}, {}).value());
  return bytes;
}

// Freed large blocks go back to the system at once, before any benchmark allocates.
inline const bool kFreshLargeBlocks = [] { return mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1; }();

// The session as a file on disk, written once per run and removed at its end.
struct TempFile {
  std::filesystem::path path;
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};
inline const std::filesystem::path& v3d_file_path() {
  static const TempFile file = [] {
    const auto p = std::filesystem::temp_directory_path() /
                   ("vexo_v3d_bench_" + std::to_string(::getpid()) + ".v3d");
    if (auto r = vexo::write_file_atomic(p, v3d_file_bytes()); !r) std::abort();
    return TempFile{p};
  }();
  return file.path;
}

using Clock = std::chrono::steady_clock;
inline double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The floor: the file's bytes read on every core, in 8 MB pieces, into memory never touched,
// asked to be large before it is written as the reader asks for its arrays (small pages
// would make the floor pay a fault per 4 KB that the reader does not).
inline void read_file_fresh(const std::filesystem::path& path, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);
  vexo::platform::prefer_large_pages_for_new(out.get(), size);
  constexpr std::uint64_t kPiece = 8 << 20;
  const std::size_t pieces = static_cast<std::size_t>((size + kPiece - 1) / kPiece);
  auto done = vexo::parallel_for(pieces, [&](std::size_t i) {
    const std::uint64_t at = i * kPiece;
    const std::uint64_t len = std::min(kPiece, size - at);
    for (std::uint64_t got = 0; got < len;) {
      const ssize_t n = ::pread(fd, out.get() + at + got, len - got, static_cast<off_t>(at + got));
      if (n <= 0) std::abort();
      got += static_cast<std::uint64_t>(n);
    }
  });
  benchmark::DoNotOptimize(out.get());
  ::close(fd);
  if (!done) std::abort();
}

// The floor of a whole reading: every blob read from the file and inflated on every core,
// each into fresh memory asked to be large before it is written; `heads` are the blobs'
// (offset of the compressed data, zlen, raw_len).
struct V3dBlobHead {
  std::uint64_t at;
  std::uint32_t zlen;
  std::uint32_t raw_len;
};
inline std::vector<V3dBlobHead> v3d_blob_heads(const std::vector<std::uint8_t>& f) {
  std::uint32_t meta_zlen, count;
  std::memcpy(&meta_zlen, f.data() + 8, 4);
  std::uint64_t pos = 16 + meta_zlen;
  std::memcpy(&count, f.data() + pos, 4);
  pos += 4;
  std::vector<V3dBlobHead> out;
  for (std::uint32_t i = 0; i < count; ++i) {
    V3dBlobHead b{pos + 8, 0, 0};
    std::memcpy(&b.zlen, f.data() + pos, 4);
    std::memcpy(&b.raw_len, f.data() + pos + 4, 4);
    out.push_back(b);
    pos += 8 + b.zlen;
  }
  return out;
}
inline void inflate_file_fresh(const std::filesystem::path& path,
                               const std::vector<V3dBlobHead>& heads) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  std::vector<std::unique_ptr<std::uint8_t[]>> outs(heads.size());
  auto done = vexo::parallel_for(heads.size(), [&](std::size_t i) {
    const V3dBlobHead& h = heads[i];
    thread_local std::vector<std::uint8_t> z;
    z.resize(h.zlen);
    if (::pread(fd, z.data(), h.zlen, static_cast<off_t>(h.at)) != static_cast<ssize_t>(h.zlen)) {
      std::abort();
    }
    outs[i].reset(new std::uint8_t[h.raw_len]);
    vexo::platform::prefer_large_pages_for_new(outs[i].get(), h.raw_len);
    thread_local libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::size_t actual = 0;
    libdeflate_zlib_decompress(d, z.data(), h.zlen, outs[i].get(), h.raw_len, &actual);
    benchmark::DoNotOptimize(outs[i].get());
  });
  ::close(fd);
  if (!done) std::abort();
}

}  // namespace vexo::bench
