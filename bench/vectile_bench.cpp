// Vector tile decoding of every real tile in the sample folder (OpenMapTiles and Mapbox
// Streets, the gzip ones inflated beforehand), timed in the same iteration against
// protozero's bare walk over the same bytes: every field of the tile, its layers, features
// and values visited, strings taken as views and packed varints summed, nothing kept. Their
// ratio speaks for the decoder rather than for the machine. The decoded records are freed
// after the timed part, as the painter frees them after painting.
//
//   BM_DecodeRealTiles  counters walk_ms, decode_ms and speed = walk time / decode time
//                       (the goal: at least 0.5).

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <protozero/pbf_reader.hpp>
#include <string>
#include <vector>

#include "map_model/vectile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string vectile_bench_inflate(const std::string& packed) {
  z_stream z{};
  inflateInit2(&z, 16 + MAX_WBITS);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  int rc = Z_OK;
  while (rc == Z_OK) {
    char chunk[16384];
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  }
  inflateEnd(&z);
  return out;
}

std::vector<std::string> vectile_bench_tiles() {
  std::vector<std::string> tiles;
  const fs::path root = fs::path(VEXO_REALDATA_DIR) / "mvt";
  for (const char* dir : {"openmaptiles", "real-world"}) {
    for (const fs::directory_entry& e : fs::directory_iterator(root / dir)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::string bytes(std::istreambuf_iterator<char>(in), {});
      if (e.path().extension() == ".gz") bytes = vectile_bench_inflate(bytes);
      tiles.push_back(std::move(bytes));
    }
  }
  return tiles;
}

std::uint64_t walk_value(protozero::pbf_reader value) {
  std::uint64_t sum = 0;
  while (value.next()) {
    switch (value.tag()) {
      case 1:
        sum += value.get_view().size();
        break;
      case 2:
        sum += static_cast<std::uint64_t>(value.get_float());
        break;
      case 3:
        sum += static_cast<std::uint64_t>(value.get_double());
        break;
      case 4:
        sum += static_cast<std::uint64_t>(value.get_int64());
        break;
      case 5:
        sum += value.get_uint64();
        break;
      case 6:
        sum += static_cast<std::uint64_t>(value.get_sint64());
        break;
      case 7:
        sum += value.get_bool() ? 1 : 0;
        break;
      default:
        value.skip();
    }
  }
  return sum;
}

std::uint64_t walk_feature(protozero::pbf_reader feature) {
  std::uint64_t sum = 0;
  while (feature.next()) {
    switch (feature.tag()) {
      case 2:
      case 4:
        for (const std::uint32_t v : feature.get_packed_uint32()) sum += v;
        break;
      case 3:
        sum += feature.get_uint32();
        break;
      default:
        feature.skip();
    }
  }
  return sum;
}

std::uint64_t walk_tile(const std::string& bytes) {
  std::uint64_t sum = 0;
  protozero::pbf_reader tile(bytes.data(), bytes.size());
  while (tile.next(3, protozero::pbf_wire_type::length_delimited)) {
    protozero::pbf_reader layer = tile.get_message();
    while (layer.next()) {
      switch (layer.tag()) {
        case 1:
        case 3:
          sum += layer.get_view().size();
          break;
        case 2:
          sum += walk_feature(layer.get_message());
          break;
        case 4:
          sum += walk_value(layer.get_message());
          break;
        case 5:
          sum += layer.get_uint32();
          break;
        default:
          layer.skip();
      }
    }
  }
  return sum;
}

void BM_DecodeRealTiles(benchmark::State& state) {
  const std::vector<std::string> tiles = vectile_bench_tiles();
  std::size_t bytes = 0;
  for (const std::string& t : tiles) bytes += t.size();
  double walk_s = 0.0;
  double decode_s = 0.0;
  std::vector<vexo::Result<vexo::VectorTile>> decoded;
  decoded.reserve(tiles.size());
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const std::string& t : tiles) benchmark::DoNotOptimize(walk_tile(t));
    const auto t1 = Clock::now();
    for (const std::string& t : tiles) {
      decoded.push_back(vexo::decode_vector_tile(
          0, 0, {reinterpret_cast<const std::uint8_t*>(t.data()), t.size()}));
      if (!decoded.back().ok()) state.SkipWithError(decoded.back().error().c_str());
    }
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(decoded.data());
    decoded.clear();  // freeing the records is the caller's, after its use of them
    walk_s += std::chrono::duration<double>(t1 - t0).count();
    decode_s += std::chrono::duration<double>(t2 - t1).count();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["walk_ms"] = 1e3 * walk_s / n;
  state.counters["decode_ms"] = 1e3 * decode_s / n;
  state.counters["speed"] = walk_s / decode_s;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_DecodeRealTiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
