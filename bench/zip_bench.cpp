// Cost of the ZIP reader on a run-sized archive: 2,000 small stored entries (a directory of
// about 100 KB) and one 32 MB deflated entry, listed and extracted in memory and from a file.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "data/compression.h"
#include "data/zip_archive.h"

namespace {

// Builds one ZIP archive in memory, puts the same bytes in a temporary file and times reading from
// each. Local entries are written first and note their offsets, the central directory then repeats
// those offsets, and the end record gives the directory's size and position. The benchmarks share
// the archive through archive(), called ahead of each timed loop, so building it stays out of the
// figures. The large entry is added last because the inflate benchmarks take the last entry
// listed.
constexpr int kSmallEntries = 2000;
constexpr std::size_t kBigSize = 32u << 20;

// Low byte first, as ZIP requires, and bits above the low 16 are dropped: 0x0403 goes out as 03
// 04.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

struct Archive {
  std::vector<std::uint8_t> bytes;
  std::filesystem::path path;
};

// Writes the archive by hand: local header + data per entry, then the directory.
Archive make_archive() {
  struct Item {
    std::string name;
    // The checksum and the uncompressed size come from data, while stored holds the bytes that go
    // into the archive; the two are equal for method 0.
    std::vector<std::uint8_t> data, stored;
    std::uint16_t method;
    std::uint32_t offset = 0;
  };
  std::vector<Item> items;
  for (int i = 0; i < kSmallEntries; ++i) {
    const std::string text = "<Lap><Path>Lap_" + std::to_string(i) + "</Path></Lap>\n";
    std::vector<std::uint8_t> d(text.begin(), text.end());
    items.push_back({"Run01/Lap_" + std::to_string(i) + "/info.xml", d, d, 0});
  }
  std::vector<std::uint8_t> big(kBigSize);
  // Within a 4096-byte block the pattern repeats every 251 bytes, so it compresses, and the XOR
  // changes it from block to block: i = 1 gives 138, i = 4096 gives 247 ^ 1 = 246.
  for (std::size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<std::uint8_t>((i * 7919) % 251 ^ (i >> 12));
  std::vector<std::uint8_t> z = vexo::deflate_zlib(big, 6);
  // A zlib stream is a raw deflate stream between a 2-byte header and a 4-byte checksum.
  items.push_back(
      {"Run01/Lap_0/cableData.ztx", big, std::vector<std::uint8_t>(z.begin() + 2, z.end() - 4), 8});

  Archive a;
  auto& out = a.bytes;
  for (Item& it : items) {
    // Must be taken before the signature is appended, since the directory points at the start of
    // the local header.
    it.offset = static_cast<std::uint32_t>(out.size());
    put32(out, 0x04034b50);
    put16(out, 20), put16(out, 0), put16(out, it.method), put32(out, 0);
    // The CRC covers the uncompressed bytes, even for the deflated entry.
    put32(out, static_cast<std::uint32_t>(crc32_z(0, it.data.data(), it.data.size())));
    put32(out, static_cast<std::uint32_t>(it.stored.size())),
        put32(out, static_cast<std::uint32_t>(it.data.size()));
    put16(out, static_cast<std::uint32_t>(it.name.size())), put16(out, 0);
    out.insert(out.end(), it.name.begin(), it.name.end());
    out.insert(out.end(), it.stored.begin(), it.stored.end());
  }
  const std::size_t cd = out.size();
  for (const Item& it : items) {
    put32(out, 0x02014b50);
    // Unlike the local header, a directory record has two version fields, the maker's and the one
    // needed to extract.
    put16(out, 20), put16(out, 20), put16(out, 0), put16(out, it.method), put32(out, 0);
    put32(out, static_cast<std::uint32_t>(crc32_z(0, it.data.data(), it.data.size())));
    put32(out, static_cast<std::uint32_t>(it.stored.size())),
        put32(out, static_cast<std::uint32_t>(it.data.size()));
    put16(out, static_cast<std::uint32_t>(it.name.size())), put16(out, 0), put16(out, 0);
    put16(out, 0), put16(out, 0), put32(out, 0), put32(out, it.offset);
    out.insert(out.end(), it.name.begin(), it.name.end());
  }
  // Measured before the end record is appended, which would otherwise be counted as part of the
  // directory.
  const std::size_t cd_size = out.size() - cd;
  put32(out, 0x06054b50), put16(out, 0), put16(out, 0);
  put16(out, static_cast<std::uint32_t>(items.size())),
      put16(out, static_cast<std::uint32_t>(items.size()));
  put32(out, static_cast<std::uint32_t>(cd_size)), put32(out, static_cast<std::uint32_t>(cd)),
      put16(out, 0);

  a.path = std::filesystem::temp_directory_path() / "vexo_zip_bench.zip";
  (void)vexo::write_file_atomic(a.path, a.bytes);
  return a;
}

const Archive& archive() {
  // Built on the first call only, so repeated runs of a benchmark reuse it.
  static const Archive a = make_archive();
  return a;
}

void BM_ListInMemory(benchmark::State& state) {
  const auto& a = archive();
  for (auto _ : state) benchmark::DoNotOptimize(vexo::zip_list_entries(a.bytes));
}
BENCHMARK(BM_ListInMemory)->Unit(benchmark::kMicrosecond);

void BM_OpenAndListFile(benchmark::State& state) {
  const auto& a = archive();
  for (auto _ : state) benchmark::DoNotOptimize(vexo::ZipFile::open(a.path));
}
BENCHMARK(BM_OpenAndListFile)->Unit(benchmark::kMicrosecond);

void BM_InflateBigEntry(benchmark::State& state) {
  const auto& a = archive();
  const auto entries = vexo::zip_list_entries(a.bytes);
  const vexo::ZipEntry& big = entries->back();
  for (auto _ : state) benchmark::DoNotOptimize(vexo::zip_read_entry(a.bytes, big));
  // Counts uncompressed bytes, so the rate is output produced rather than archive bytes read.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * big.uncompressed_size);
}
BENCHMARK(BM_InflateBigEntry)->Unit(benchmark::kMillisecond);

void BM_InflateBigEntryFromFile(benchmark::State& state) {
  const auto& a = archive();
  // Opened once outside the loop, so only the entry's read is timed.
  auto file = vexo::ZipFile::open(a.path);
  const vexo::ZipEntry big = file->entries().back();
  for (auto _ : state) benchmark::DoNotOptimize(file->read(big));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * big.uncompressed_size);
}
BENCHMARK(BM_InflateBigEntryFromFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
