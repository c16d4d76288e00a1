// The ground rasteriser's span rules: which rows are visited, where spans start and end,
// even-odd holes, clipping, the stroke's minimum width and octagons, and inputs that must
// not reach an out-of-range conversion or an out-of-bounds write.
#include "map_model/ground_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <tuple>
#include <utility>

namespace vexo {
namespace {

constexpr GroundRgb kRasterRed = 0x00'20'10'F0;  // (240, 16, 32)

GroundCanvas raster_canvas(std::uint64_t width, std::uint64_t height) {
  GroundCanvas canvas{std::vector<std::uint8_t>(width * height * 4, 0), width, height};
  for (std::size_t i = 3; i < canvas.pixels.size(); i += 4) canvas.pixels[i] = 77;
  return canvas;
}

using PixelSet = std::set<std::pair<std::uint64_t, std::uint64_t>>;  // (column, row)

PixelSet raster_painted(const GroundCanvas& canvas) {
  PixelSet out;
  for (std::uint64_t r = 0; r < canvas.height; ++r) {
    for (std::uint64_t c = 0; c < canvas.width; ++c) {
      if (canvas.pixels[(r * canvas.width + c) * 4] != 0) out.insert({c, r});
    }
  }
  return out;
}

PixelSet raster_block(std::uint64_t c0, std::uint64_t c1, std::uint64_t r0, std::uint64_t r1) {
  PixelSet out;
  for (std::uint64_t r = r0; r <= r1; ++r) {
    for (std::uint64_t c = c0; c <= c1; ++c) out.insert({c, r});
  }
  return out;
}

GroundRing raster_square(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

using SpanList = std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>>;

SpanList raster_fill_spans(std::uint64_t w, std::uint64_t h, const std::vector<GroundRing>& rings) {
  SpanList out;
  fill_polygon_spans(w, h, rings, [&](std::uint64_t r, std::uint64_t b, std::uint64_t e) {
    out.emplace_back(r, b, e);
  });
  return out;
}

SpanList raster_stroke_spans(std::uint64_t w, std::uint64_t h, const std::vector<GroundPoint>& pts,
                             float width) {
  SpanList out;
  stroke_polyline_spans(w, h, pts, width, [&](std::uint64_t r, std::uint64_t b, std::uint64_t e) {
    out.emplace_back(r, b, e);
  });
  return out;
}

TEST(GroundFill, CoversTheSpanRulesOfItsTable) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<GroundRing> rings;
    PixelSet expected;
  };
  const std::vector<Case> cases = {
      {"square rows and columns 10 to 19",
       {raster_square(10, 10, 20, 20)},
       raster_block(10, 19, 10, 19)},
      {"a ring of two points", {{{1, 1}, {20, 20}}}, {}},
      {"nested squares cut a hole",
       {raster_square(2, 2, 12, 12), raster_square(5, 5, 9, 9)},
       [] {
         PixelSet s = raster_block(2, 11, 2, 11);
         for (const auto& p : raster_block(5, 8, 5, 8)) s.erase(p);
         return s;
       }()},
      {"clipped left of column 0 and above row 0",
       {raster_square(-5, -7, 3, 2)},
       raster_block(0, 2, 0, 1)},
      {"wholly below the last row", {raster_square(2, 40, 6, 50)}, {}},
      {"wholly right of the last column", {raster_square(40, 2, 50, 6)}, {}},
      {"past the right and bottom edges",
       {raster_square(28, 29, 45, 60)},
       raster_block(28, 31, 29, 31)},
      {"start truncates, end rounds up",
       {raster_square(3.7f, 0, 8.2f, 1)},
       raster_block(3, 8, 0, 0)},
      // The row centre 4.5 lies on neither horizontal edge; rows 3 and 5 hold no crossing.
      {"horizontal edges never cross", {raster_square(1, 4, 6, 5)}, raster_block(1, 5, 4, 4)},
      // Edges touching a non-finite point are dropped, the rest of the ring still counts:
      // here the two vertical sides remain.
      {"non-finite points give no crossing",
       {{{2, 2}, {8, 2}, {8, 6}, {kNaN, 4}, {2, 6}}, {{0, 0}, {kInf, 3}, {3, kInf}}},
       [] {
         PixelSet s;
         for (std::uint64_t r = 2; r <= 5; ++r) {
           for (std::uint64_t c = 2; c <= 7; ++c) s.insert({c, r});
         }
         return s;
       }()},
      {"huge coordinates are clamped, not cast",
       {raster_square(-3e38f, -3e38f, 3e38f, 3e38f)},
       raster_block(0, 31, 0, 31)},
      {"no rings", {}, {}},
  };
  for (const Case& c : cases) {
    GroundCanvas canvas = raster_canvas(32, 32);
    fill_polygon(canvas, c.rings, kRasterRed);
    EXPECT_EQ(raster_painted(canvas), c.expected) << c.name;
  }
}

TEST(GroundFill, PaintsColourBytesInOrderAndKeepsAlpha) {
  GroundCanvas canvas = raster_canvas(4, 4);
  const std::vector<GroundRing> rings{raster_square(1, 1, 3, 3)};
  fill_polygon(canvas, rings, 0xAB'20'10'F0);  // the top byte is not a colour
  const std::uint8_t* px = &canvas.pixels[(1 * 4 + 2) * 4];
  EXPECT_EQ(px[0], 0xF0);
  EXPECT_EQ(px[1], 0x10);
  EXPECT_EQ(px[2], 0x20);
  EXPECT_EQ(px[3], 77);
  EXPECT_EQ(canvas.pixels[3], 77);
  EXPECT_EQ(canvas.pixels[0], 0);
}

TEST(GroundFill, NestedSquaresInTwoCallsPaintBoth) {
  GroundCanvas canvas = raster_canvas(16, 16);
  const std::vector<GroundRing> outer{raster_square(2, 2, 12, 12)};
  const std::vector<GroundRing> inner{raster_square(5, 5, 9, 9)};
  fill_polygon(canvas, outer, kRasterRed);
  fill_polygon(canvas, inner, kRasterRed);
  EXPECT_EQ(raster_painted(canvas), raster_block(2, 11, 2, 11));
}

TEST(GroundFill, GivesExactSpanEndsAndIgnoresAnOddLastCrossing) {
  // Rows 3 (floor of 3.2) to 7 (ceil of 6.4) are visited; the centres 3.5 to 5.5 cross.
  const SpanList spans = raster_fill_spans(100, 100, {raster_square(3.7f, 3.2f, 8.2f, 6.4f)});
  EXPECT_EQ(spans, (SpanList{{3, 3, 9}, {4, 3, 9}, {5, 3, 9}}));
  // A ring left with one crossing (its other edges touch a NaN point) makes the row's count
  // odd: the last crossing, at 7, is ignored.
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const SpanList odd =
      raster_fill_spans(100, 100, {raster_square(0, 0, 4, 1), {{6, 0}, {8, 1}, {kNaN, kNaN}}});
  EXPECT_EQ(odd, (SpanList{{0, 0, 4}}));
}

TEST(GroundFill, EmptyOrShortCanvasesAreNeverWrittenOutside) {
  const std::vector<GroundRing> rings{raster_square(-1, -1, 10, 10)};
  for (const auto& [w, h] : {std::pair<std::uint64_t, std::uint64_t>{0, 0}, {5, 0}, {0, 5}}) {
    GroundCanvas canvas{{}, w, h};
    fill_polygon(canvas, rings, kRasterRed);
    stroke_polyline(canvas, std::vector<GroundPoint>{{0, 0}, {5, 5}}, 4.0f, kRasterRed);
    EXPECT_TRUE(canvas.pixels.empty());
    EXPECT_TRUE(raster_fill_spans(w, h, rings).empty());
  }
  // A canvas claiming more rows than its bytes hold is painted only where it has pixels.
  GroundCanvas short_canvas = raster_canvas(4, 2);
  short_canvas.height = 1000;
  fill_polygon(short_canvas, rings, kRasterRed);
  short_canvas.height = 2;
  EXPECT_EQ(raster_painted(short_canvas), raster_block(0, 3, 0, 1));
}

TEST(GroundStroke, RaisesThinLinesTo1Point2Pixels) {
  // A vertical line at x = 5.5, width 1: half 0.6 gives x in [4.9, 6.1], columns 4 to 6
  // (half 0.5 would give the single column 5).
  const SpanList spans = raster_stroke_spans(20, 20, {{5.5f, 2}, {5.5f, 6}}, 1.0f);
  ASSERT_FALSE(spans.empty());
  for (const auto& [row, begin, end] : spans) {
    EXPECT_EQ(begin, 4u) << row;
    EXPECT_EQ(end, 7u) << row;
  }
  EXPECT_EQ(std::get<0>(spans.front()), 2u);
  EXPECT_EQ(std::get<0>(spans.back()), 5u);
  // Widths that are NaN, zero or negative are raised the same way.
  for (const float w : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(raster_stroke_spans(20, 20, {{5.5f, 2}, {5.5f, 6}}, w), spans) << w;
  }
}

TEST(GroundStroke, DrawsOctagonsAtEveryPointOnlyAbove2Point5) {
  GroundCanvas dot = raster_canvas(20, 20);
  stroke_polyline(dot, std::vector<GroundPoint>{{0, 0}, {0, 0}}, 1.0f, kRasterRed);
  EXPECT_TRUE(raster_painted(dot).empty());

  // Row 10 of a horizontal segment from x 10 to 20: the quadrilateral alone covers columns
  // 10 to 19; the octagons reach out to about 8.7 and 21.3 at that row's centre.
  auto row10 = [](const SpanList& spans) {
    std::uint64_t lo = 1000, hi = 0;
    for (const auto& [row, begin, end] : spans) {
      if (row != 10) continue;
      lo = std::min(lo, begin);
      hi = std::max(hi, end);
    }
    return std::make_pair(lo, hi);
  };
  const std::vector<GroundPoint> line{{10, 10}, {20, 10}};
  EXPECT_EQ(row10(raster_stroke_spans(40, 40, line, 3.0f)), std::make_pair(8ul, 22ul));
  EXPECT_EQ(row10(raster_stroke_spans(40, 40, line, 2.5f)), std::make_pair(10ul, 20ul));

  // One point: its octagon when wide, nothing when thin, and nothing with no points.
  GroundCanvas single = raster_canvas(20, 20);
  stroke_polyline(single, std::vector<GroundPoint>{{10, 10}}, 2.5f, kRasterRed);
  EXPECT_TRUE(raster_painted(single).empty());
  stroke_polyline(single, std::vector<GroundPoint>{}, 9.0f, kRasterRed);
  EXPECT_TRUE(raster_painted(single).empty());
  stroke_polyline(single, std::vector<GroundPoint>{{10, 10}}, 4.0f, kRasterRed);
  // Half width 2: corners at (12, 10), (10, 12), (8, 10), (10, 8) and the diagonals.
  const PixelSet painted = raster_painted(single);
  EXPECT_TRUE(painted.count({10, 10}));
  EXPECT_TRUE(painted.count({8, 9}));
  EXPECT_TRUE(painted.count({11, 11}));
  EXPECT_FALSE(painted.count({12, 10}));
  EXPECT_FALSE(painted.count({7, 9}));
  EXPECT_EQ(single.pixels[(10 * 20 + 10) * 4 + 3], 77);
}

TEST(GroundStroke, NonFinitePointsDrawNothingAndDoNotStopTheRest) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  GroundCanvas canvas = raster_canvas(20, 20);
  stroke_polyline(canvas, std::vector<GroundPoint>{{kNaN, 3}, {5, 5}, {kInf, 5}}, 6.0f, kRasterRed);
  // Only the octagon of the one finite point remains.
  const PixelSet painted = raster_painted(canvas);
  EXPECT_TRUE(painted.count({5, 5}));
  EXPECT_FALSE(painted.count({12, 5}));
  GroundCanvas wide = raster_canvas(20, 20);
  stroke_polyline(wide, std::vector<GroundPoint>{{2, 2}, {8, 2}},
                  std::numeric_limits<float>::infinity(), kRasterRed);
  EXPECT_TRUE(raster_painted(wide).empty());
}

// Single small rings that rise once and fall once take a shortcut; it must give exactly the
// general scan's spans. Shapes are random convex rings in both orientations and from every
// start point, the stroke's own quadrilaterals and octagons, and arbitrary small rings
// (mostly not of that kind, so they check the refusal), with coordinates often snapped to
// pixel centres and edges so vertices and horizontal edges sit on the rows' centre lines.
class ShortcutShapes {
 public:
  explicit ShortcutShapes(unsigned seed) : rng_(seed) {}

  float coordinate(float lo, float hi) {
    const float v = std::uniform_real_distribution<float>(lo, hi)(rng_);
    switch (pick(4)) {
      case 0:
        return std::round(v * 2.0f) * 0.5f;  // on a pixel centre or edge
      case 1:
        return std::floor(v) + 0.5f;  // on a centre line
      default:
        return v;
    }
  }

  GroundRing convex() {
    const std::size_t n = 3 + pick(6);
    const float cx = coordinate(-4.0f, 36.0f);
    const float cy = coordinate(-4.0f, 28.0f);
    const float radius = std::uniform_real_distribution<float>(0.2f, 9.0f)(rng_);
    std::vector<float> angles(n);
    for (float& a : angles) a = std::uniform_real_distribution<float>(0.0f, 6.2831855f)(rng_);
    std::sort(angles.begin(), angles.end());
    GroundRing ring;
    for (const float a : angles) {
      GroundPoint p{cx + radius * std::cos(a), cy + radius * std::sin(a)};
      if (pick(3) == 0) p = {std::round(p.x * 2.0f) * 0.5f, std::round(p.y * 2.0f) * 0.5f};
      ring.push_back(p);
    }
    if (pick(2) == 0) std::reverse(ring.begin(), ring.end());
    std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(pick(n)), ring.end());
    return ring;
  }

  // What a stroke fills: the band of a segment, or the octagon at a point.
  GroundRing stroke_piece() {
    const GroundPoint p{coordinate(-3.0f, 35.0f), coordinate(-3.0f, 27.0f)};
    const float half = std::max(0.6f, std::uniform_real_distribution<float>(0.0f, 6.0f)(rng_));
    if (pick(2) == 0) {
      GroundRing octagon;
      for (int j = 0; j < 8; ++j) {
        const float theta = static_cast<float>(j) * 6.2831855f * 0.125f;
        octagon.push_back({p.x + half * std::cos(theta), p.y + half * std::sin(theta)});
      }
      return octagon;
    }
    GroundPoint q{coordinate(-3.0f, 35.0f), coordinate(-3.0f, 27.0f)};
    if (pick(4) == 0) q.y = p.y;  // level roads give horizontal edges
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    const float length = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
    const float nx = -dy / length * half;
    const float ny = dx / length * half;
    return {{p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}, {q.x - nx, q.y - ny}, {p.x - nx, p.y - ny}};
  }

  GroundRing arbitrary() {
    GroundRing ring(3 + pick(14));
    for (GroundPoint& p : ring) p = {coordinate(-2.0f, 34.0f), coordinate(-2.0f, 26.0f)};
    return ring;
  }

  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }

 private:
  std::mt19937 rng_;
};

SpanList raster_general_spans(std::uint64_t w, std::uint64_t h,
                              const std::vector<GroundRing>& rings) {
  SpanList out;
  fill_polygon_spans_general(w, h, rings, [&](std::uint64_t r, std::uint64_t b, std::uint64_t e) {
    out.emplace_back(r, b, e);
  });
  return out;
}

TEST(GroundFill, SmallRingShortcutGivesTheGeneralScansSpans) {
  ShortcutShapes shapes(20240611);
  std::size_t painted = 0;
  for (int i = 0; i < 30000; ++i) {
    const std::vector<GroundRing> rings{i % 3 == 0   ? shapes.convex()
                                        : i % 3 == 1 ? shapes.stroke_piece()
                                                     : shapes.arbitrary()};
    const SpanList fast = raster_fill_spans(32, 24, rings);
    ASSERT_EQ(fast, raster_general_spans(32, 24, rings)) << "shape " << i;
    painted += fast.empty() ? 0 : 1;
  }
  EXPECT_GT(painted, 20000u);  // the shapes mostly land on the image
}

// Whatever shortcuts a stroke takes, its spans are the plain scan's spans of the pieces the
// stroke rules build, piece by piece and in order: the quadrilateral of each segment long
// enough, then above 2.5 pixels the octagon of each point. Lines of every width, some with
// repeated points and some with a point far off the image or huge widths, reach every path.
TEST(GroundStroke, GivesThePlainScansSpansOfItsPieces) {
  ShortcutShapes shapes(5150);
  std::mt19937 rng(77);
  std::size_t painted = 0;
  for (int i = 0; i < 6000; ++i) {
    std::vector<GroundPoint> line(1 + shapes.pick(6));
    for (GroundPoint& p : line)
      p = {shapes.coordinate(-3.0f, 35.0f), shapes.coordinate(-3.0f, 27.0f)};
    if (i % 7 == 0) line.back() = line.front();  // closed outlines and zero-length segments
    if (i % 97 == 0) line[0] = {3e30f, -2e31f};
    // Now and then a width so large that its octagons are checked one by one.
    const float width =
        i % 89 == 0 ? 3e30f : std::uniform_real_distribution<float>(0.5f, 14.0f)(rng);
    const float half = std::max(0.5f * width, 0.6f);
    SpanList expected;
    auto add = [&](const GroundRing& piece) {
      const SpanList spans = raster_general_spans(32, 24, {piece});
      expected.insert(expected.end(), spans.begin(), spans.end());
    };
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
      const GroundPoint p = line[k];
      const GroundPoint q = line[k + 1];
      const float dx = q.x - p.x;
      const float dy = q.y - p.y;
      const float length = std::sqrt(dx * dx + dy * dy);
      if (!(length >= 0.000001f)) continue;
      const float nx = -dy / length * half;
      const float ny = dx / length * half;
      add({{p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}, {q.x - nx, q.y - ny}, {p.x - nx, p.y - ny}});
    }
    if (width > 2.5f) {
      for (const GroundPoint& p : line) {
        GroundRing octagon;
        for (int j = 0; j < 8; ++j) {
          const float theta = static_cast<float>(j) * 6.2831855f * 0.125f;
          octagon.push_back({p.x + half * std::cos(theta), p.y + half * std::sin(theta)});
        }
        add(octagon);
      }
    }
    ASSERT_EQ(raster_stroke_spans(32, 24, line, width), expected) << "line " << i;
    painted += expected.empty() ? 0 : 1;
  }
  EXPECT_GT(painted, 5000u);
}

TEST(GroundFill, SmallRingShortcutMatchesOnDegenerateAndExtremeRings) {
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const std::vector<GroundRing> cases{
      {{2.5f, 2.5f}, {8.5f, 2.5f}, {8.5f, 6.5f}, {2.5f, 6.5f}},  // corners on pixel centres
      {{3, 3}, {9, 3}, {9, 7}, {3, 7}},                          // corners on pixel edges
      {{1, 1}, {5, 5}, {9, 9}},                                  // collinear
      {{1, 4.5f}, {6, 4.5f}, {12, 4.5f}},                        // flat on a centre line
      {{4, 4}, {4, 4}, {4, 4}, {4, 4}},                          // one point
      {{5.2f, 5.1f}, {5.4f, 5.3f}, {5.1f, 5.4f}},                // under a pixel
      {{5, 0.5f}, {9, 4.5f}, {5, 8.5f}, {1, 4.5f}},              // diamond, vertices on centres
      {{2, 2}, {2, 2}, {10, 2}, {10, 9}, {10, 9}, {2, 9}},       // repeated points
      {{-9, -7}, {40, -5}, {45, 30}, {-6, 33}},                  // larger than the image
      {{0, 30}, {10, 30}, {5, 40}},                              // below the image
      {{-kMax, -kMax}, {kMax, -kMax}, {kMax, kMax}},             // overflowing crossings
      {{-1e30f, 3}, {1e30f, 3.2f}, {0, 20}},
      {{2, 2}, {kNaN, 5}, {9, 9}, {2, 9}},       // not finite: no shortcut
      {{1, 1}, {9, 1}, {9, 9}, {5, 3}, {1, 9}},  // rises twice
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::vector<GroundRing> rings{cases[i]};
    EXPECT_EQ(raster_fill_spans(32, 24, rings), raster_general_spans(32, 24, rings))
        << "case " << i;
  }
  const std::vector<GroundRing> square{cases[0]};
  EXPECT_EQ(raster_fill_spans(32, 24, square).size(), 4u);  // rows 2 to 5, not row 6
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

// Writes the recorded spans byte by byte: what painting a canvas must come to.
void raster_write_spans(GroundCanvas& canvas, const SpanList& spans, GroundRgb colour) {
  for (const auto& [row, begin, end] : spans) {
    for (std::uint64_t c = begin; c < end; ++c) {
      std::uint8_t* px = &canvas.pixels[(row * canvas.width + c) * 4];
      px[0] = static_cast<std::uint8_t>(colour);
      px[1] = static_cast<std::uint8_t>(colour >> 8);
      px[2] = static_cast<std::uint8_t>(colour >> 16);
    }
  }
}

// The canvas is written by blocks of pixels and whole rows at once where it can be; over
// random strokes and fills on images of odd and even widths, reaching every edge and the
// last bytes, the pixels (alpha included, random to start with) must be exactly those the
// shapes' spans give, and the same whatever happened to lie next to them.
TEST(GroundCanvasPainting, WritesExactlyTheSpansOfEachShape) {
  ShortcutShapes shapes(77031);
  std::mt19937 rng(4242);
  for (const auto& [w, h] : {std::pair<std::uint64_t, std::uint64_t>{32, 24},
                             {1, 7},
                             {3, 5},
                             {5, 9},
                             {17, 13},
                             {30, 4},
                             {64, 2}}) {
    GroundCanvas painted{std::vector<std::uint8_t>(w * h * 4), w, h};
    for (std::uint8_t& b : painted.pixels) b = static_cast<std::uint8_t>(rng());
    GroundCanvas expected = painted;
    const float sx = static_cast<float>(w) / 32.0f;
    const float sy = static_cast<float>(h) / 24.0f;
    for (int i = 0; i < 3000; ++i) {
      const GroundRgb colour = static_cast<GroundRgb>(rng()) & 0xFFFFFF;
      if (i % 2 == 0) {
        std::vector<GroundPoint> line(1 + shapes.pick(5));
        for (GroundPoint& p : line) {
          p = {shapes.coordinate(-3.0f, 35.0f) * sx, shapes.coordinate(-3.0f, 27.0f) * sy};
        }
        const float width = std::uniform_real_distribution<float>(0.5f, 9.0f)(rng);
        stroke_polyline(painted, line, width, colour);
        raster_write_spans(expected, raster_stroke_spans(w, h, line, width), colour);
      } else {
        std::vector<GroundRing> rings{i % 4 == 1 ? shapes.stroke_piece() : shapes.convex()};
        for (GroundPoint& p : rings[0]) p = {p.x * sx, p.y * sy};
        fill_polygon(painted, rings, colour);
        raster_write_spans(expected, raster_fill_spans(w, h, rings), colour);
      }
      ASSERT_EQ(painted.pixels, expected.pixels) << w << " x " << h << ", shape " << i;
    }
  }
}

}  // namespace
}  // namespace vexo
