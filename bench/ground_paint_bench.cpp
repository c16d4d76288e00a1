// Painting a 3 × 3 area of a real vector tile into the ground texture, against a floor that
// only writes the same covered spans (recorded from the painter's own fills) into fresh
// memory: the cost of placing points, styling and scanning edges over the bare writes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "map_model/ground_raster.h"
#include "map_model/vectile.h"
#include "map_model/vector_ground_paint.h"

namespace vexo {
namespace {

constexpr std::uint64_t kSide = 768;
// The OpenMapTiles tile with the most painted features (1,433 roads, 646 buildings).
constexpr const char* kDensestTile =
    VEXO_REALDATA_DIR "/mvt/openmaptiles/maplibre-tile-spec_omt_13_4267_5468.mvt";

// One horizontal run of a single colour. The end column is exclusive, so begin 10 and end 14 cover
// four pixels.
struct Span {
  std::uint64_t row, begin, end;
  GroundRgb colour;
};

// Stands in for the canvas, so paint_vector_tiles runs unchanged while its spans are kept instead
// of drawn. They stay in paint order, and overlapping ones are all kept, so a replay repeats the
// overdraw too.
class RecordingSurface final : public GroundSurface {
 public:
  void fill(std::span<const GroundRing> rings, GroundRgb colour) override {
    fill_polygon_spans(kSide, kSide, rings, [&](std::uint64_t r, std::uint64_t b, std::uint64_t e) {
      spans.push_back({r, b, e, colour});
    });
  }
  void stroke(std::span<const GroundPoint> points, float width, GroundRgb colour) override {
    stroke_polyline_spans(kSide, kSide, points, width,
                          [&](std::uint64_t r, std::uint64_t b, std::uint64_t e) {
                            spans.push_back({r, b, e, colour});
                          });
  }
  std::vector<Span> spans;
};

struct Area {
  std::vector<VectorTile> tiles;
  // Starts at the first tx and ty that area() decodes; three tiles of 256 make up the 768 of
  // kSide.
  GroundPlacement placement{4266, 5467, 0, 256.0, 10.0};
};

const Area& area() {
  // Decoded on the first call and then shared, so neither benchmark times the decoding.
  static const Area a = [] {
    std::ifstream in(kDensestTile, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    Area out;
    for (std::int64_t ty = 5467; ty <= 5469; ++ty) {
      for (std::int64_t tx = 4266; tx <= 4268; ++tx) {
        // The same bytes are decoded under nine neighbouring addresses. A tile that fails is left
        // out, which the count in BM_PaintArea detects.
        Result<VectorTile> tile = decode_vector_tile(tx, ty, bytes);
        if (tile) out.tiles.push_back(std::move(tile).value());
      }
    }
    return out;
  }();
  return a;
}

void BM_PaintArea(benchmark::State& state) {
  const Area& a = area();
  // After SkipWithError the timing loop below runs no iterations.
  if (a.tiles.size() != 9) state.SkipWithError("real tile missing");
  for (auto _ : state) {
    // Made anew in each iteration, so its cost is timed, as the floor's own buffer is.
    GroundCanvas canvas = make_ground_canvas(kSide);
    paint_vector_tiles(canvas, a.tiles, a.placement);
    benchmark::DoNotOptimize(canvas.pixels.data());
  }
}
BENCHMARK(BM_PaintArea)->Unit(benchmark::kMillisecond);

void BM_SpanFloor(benchmark::State& state) {
  RecordingSurface recorder;
  // Recorded ahead of the loop, so geometry and styling stay out of the floor's time.
  paint_vector_tiles(recorder, area().tiles, area().placement);
  std::uint64_t pixels = 0;
  // Pixels covered by several spans count once for each.
  for (const Span& s : recorder.spans) pixels += s.end - s.begin;
  for (auto _ : state) {
    std::vector<std::uint8_t> out(kSide * kSide * 4);
    for (const Span& s : recorder.spans) {
      // Four bytes a pixel, row by row: row 2, column 5 starts at byte (2 × 768 + 5) × 4 = 6164.
      std::uint8_t* px = out.data() + (s.row * kSide + s.begin) * 4;
      for (std::uint64_t c = s.begin; c < s.end; ++c, px += 4) {
        // The lowest byte of the colour goes first; the fourth byte of the pixel keeps the
        // vector's zero.
        px[0] = static_cast<std::uint8_t>(s.colour);
        px[1] = static_cast<std::uint8_t>(s.colour >> 8);
        px[2] = static_cast<std::uint8_t>(s.colour >> 16);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["spans"] = static_cast<double>(recorder.spans.size());
  state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_SpanFloor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexo

BENCHMARK_MAIN();
