#include "maps3d/ground_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/saturate.h"

namespace vexo {
namespace {

// Short lists (most rows of most shapes) sort faster by insertion.
void sort_crossings(std::vector<float>& xs) {
  if (xs.size() > 20) {
    std::sort(xs.begin(), xs.end());
    return;
  }
  for (std::size_t i = 1; i < xs.size(); ++i) {
    const float v = xs[i];
    std::size_t j = i;
    for (; j > 0 && xs[j - 1] > v; --j) xs[j] = xs[j - 1];
    xs[j] = v;
  }
}

bool finite_point(const GroundPoint& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// The crossing of an edge with the line y = yc. Large finite coordinates can overflow the
// 32-bit form to infinity or NaN, which would poison the sort; the 64-bit form cannot.
float edge_crossing(const GroundPoint& a, const GroundPoint& b, float yc) {
  const float x = a.x + (b.x - a.x) * ((yc - a.y) / (b.y - a.y));
  if (std::isfinite(x)) return x;
  const double xd = static_cast<double>(a.x) +
                    (static_cast<double>(b.x) - a.x) *
                        ((static_cast<double>(yc) - a.y) / (static_cast<double>(b.y) - a.y));
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(xd, -kFloatMax, kFloatMax));
}

// First column of a span: the start truncates; clamped before the cast.
std::uint64_t span_begin(float a, std::uint64_t width) {
  if (!(a > 0.0f)) return 0;
  const double d = a;
  if (d >= static_cast<double>(width)) return width;
  return static_cast<std::uint64_t>(d);
}

// One past the last column: the end rounds up.
std::uint64_t span_end(float b, std::uint64_t width) {
  if (!(b > 0.0f)) return 0;
  const double d = std::ceil(static_cast<double>(b));
  if (d >= static_cast<double>(width)) return width;
  return static_cast<std::uint64_t>(d);
}

struct Edge {
  float top, bottom;  // the smaller and the larger y
  GroundPoint a, b;   // as given, so the crossing is computed as in the plain scan
};

// The caller's lists, reused row after row and fill after fill.
struct FillScratch {
  std::vector<float> xs;
  std::vector<Edge> edges;
  std::vector<std::size_t> active;
};

// Sorts a row's crossings and hands their pairs' spans to `emit`.
template <class Emit>
void emit_row(std::uint64_t r, std::vector<float>& xs, std::uint64_t width, Emit& emit) {
  sort_crossings(xs);
  for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
    const std::uint64_t begin = span_begin(xs[k], width);
    const std::uint64_t end = span_end(xs[k + 1], width);
    if (begin < end) emit(r, begin, end);
  }
}

// The scanline fill over any list of rings (each indexable points), giving covered spans
// to `emit(row, begin, end)`.
template <class Rings, class Emit>
void scan_fill(std::uint64_t width, std::uint64_t height, const Rings& rings, FillScratch& scratch,
               Emit&& emit) {
  if (width == 0 || height == 0) return;
  float lo = std::numeric_limits<float>::infinity();
  float hi = -std::numeric_limits<float>::infinity();
  for (const auto& ring : rings) {
    for (const GroundPoint& p : ring) {
      if (!std::isfinite(p.y)) continue;
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
  }
  if (!std::isfinite(lo)) return;
  const double first_row = std::max(std::floor(static_cast<double>(lo)), 0.0);
  const double last_row = std::max(std::ceil(static_cast<double>(hi)), 0.0);
  const std::uint64_t max_row = height - 1;
  if (first_row > static_cast<double>(max_row)) return;
  const std::uint64_t first = saturating_cast<std::uint64_t>(first_row);
  const std::uint64_t last = std::min(max_row, saturating_cast<std::uint64_t>(last_row));

  // Shapes of many edges (land cover, water) span many rows: an edge table sorted by its
  // top keeps each row to the edges that reach it. The crossing test and the crossing are
  // the same either way, so the spans are too.
  std::size_t edge_count = 0;
  for (const auto& ring : rings) edge_count += ring.size() >= 3 ? ring.size() : 0;
  if (edge_count > 16) {
    scratch.edges.clear();
    for (const auto& ring : rings) {
      const std::size_t n = ring.size();
      if (n < 3) continue;
      for (std::size_t i = 0; i < n; ++i) {
        const GroundPoint& a = ring[i];
        const GroundPoint& b = ring[i + 1 == n ? 0 : i + 1];
        if (a.y == b.y || !finite_point(a) || !finite_point(b)) continue;
        scratch.edges.push_back({std::min(a.y, b.y), std::max(a.y, b.y), a, b});
      }
    }
    std::sort(scratch.edges.begin(), scratch.edges.end(),
              [](const Edge& l, const Edge& r) { return l.top < r.top; });
    scratch.active.clear();
    std::size_t next = 0;
    for (std::uint64_t r = first; r <= last; ++r) {
      const float yc = static_cast<float>(static_cast<double>(r) + 0.5);
      while (next < scratch.edges.size() && scratch.edges[next].top <= yc) {
        scratch.active.push_back(next++);
      }
      std::erase_if(scratch.active, [&](std::size_t e) { return !(scratch.edges[e].bottom > yc); });
      if (scratch.active.empty() && next == scratch.edges.size()) break;
      std::vector<float>& xs = scratch.xs;
      xs.clear();
      for (const std::size_t e : scratch.active) {
        xs.push_back(edge_crossing(scratch.edges[e].a, scratch.edges[e].b, yc));
      }
      emit_row(r, xs, width, emit);
    }
    return;
  }

  for (std::uint64_t r = first; r <= last; ++r) {
    const float yc = static_cast<float>(static_cast<double>(r) + 0.5);
    std::vector<float>& xs = scratch.xs;
    xs.clear();
    for (const auto& ring : rings) {
      const std::size_t n = ring.size();
      if (n < 3) continue;
      for (std::size_t i = 0; i < n; ++i) {
        const GroundPoint& a = ring[i];
        const GroundPoint& b = ring[i + 1 == n ? 0 : i + 1];
        const bool crosses = (a.y <= yc && b.y > yc) || (a.y > yc && b.y <= yc);
        if (!crosses || !finite_point(a) || !finite_point(b)) continue;
        xs.push_back(edge_crossing(a, b, yc));
      }
    }
    emit_row(r, xs, width, emit);
  }
}

// The stroke as a sequence of fills of single rings, handed to `fill(ring)`.
template <class Fill>
void stroke_shapes(std::span<const GroundPoint> points, float width, Fill&& fill) {
  float half = 0.5f * width;
  if (!(half >= 0.6f)) half = 0.6f;  // NaN too
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const GroundPoint p = points[i];
    const GroundPoint q = points[i + 1];
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length >= 0.000001f)) continue;
    const float nx = -dy / length * half;
    const float ny = dx / length * half;
    const std::array<GroundPoint, 4> quad{
        GroundPoint{p.x + nx, p.y + ny}, GroundPoint{q.x + nx, q.y + ny},
        GroundPoint{q.x - nx, q.y - ny}, GroundPoint{p.x - nx, p.y - ny}};
    fill(std::span<const GroundPoint>(quad));
  }
  if (!(width > 2.5f)) return;
  std::array<GroundPoint, 8> octagon_offsets;
  for (int j = 0; j < 8; ++j) {
    const float theta = static_cast<float>(j) * 6.2831855f * 0.125f;
    octagon_offsets[j] = {half * std::cos(theta), half * std::sin(theta)};
  }
  for (const GroundPoint& p : points) {
    std::array<GroundPoint, 8> octagon;
    for (int j = 0; j < 8; ++j) {
      octagon[j] = {p.x + octagon_offsets[j].x, p.y + octagon_offsets[j].y};
    }
    fill(std::span<const GroundPoint>(octagon));
  }
}

// Rows a canvas can really hold: a canvas whose bytes fall short of its stated size is
// painted only where it has pixels.
std::uint64_t canvas_rows(const GroundCanvas& canvas) {
  if (canvas.width == 0) return 0;
  return std::min<std::uint64_t>(canvas.height, canvas.pixels.size() / 4 / canvas.width);
}

struct SpanPainter {
  GroundCanvas& canvas;
  std::uint8_t red, green, blue;

  void operator()(std::uint64_t row, std::uint64_t begin, std::uint64_t end) const {
    std::uint8_t* px = canvas.pixels.data() + (row * canvas.width + begin) * 4;
    for (std::uint64_t c = begin; c < end; ++c, px += 4) {
      px[0] = red;
      px[1] = green;
      px[2] = blue;
    }
  }
};

SpanPainter painter_for(GroundCanvas& canvas, GroundRgb colour) {
  return {canvas, static_cast<std::uint8_t>(colour & 0xFF),
          static_cast<std::uint8_t>((colour >> 8) & 0xFF),
          static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
}

}  // namespace

void fill_polygon(GroundCanvas& canvas, std::span<const GroundRing> rings, GroundRgb colour) {
  FillScratch xs;
  scan_fill(canvas.width, canvas_rows(canvas), rings, xs, painter_for(canvas, colour));
}

void stroke_polyline(GroundCanvas& canvas, std::span<const GroundPoint> points, float width,
                     GroundRgb colour) {
  FillScratch xs;
  const SpanPainter paint = painter_for(canvas, colour);
  const std::uint64_t rows = canvas_rows(canvas);
  stroke_shapes(points, width, [&](std::span<const GroundPoint> ring) {
    scan_fill(canvas.width, rows, std::array{ring}, xs, paint);
  });
}

void fill_polygon_spans(std::uint64_t width, std::uint64_t height,
                        std::span<const GroundRing> rings, const GroundSpanSink& span) {
  FillScratch xs;
  scan_fill(width, height, rings, xs, span);
}

void stroke_polyline_spans(std::uint64_t width, std::uint64_t height,
                           std::span<const GroundPoint> points, float line_width,
                           const GroundSpanSink& span) {
  FillScratch xs;
  stroke_shapes(points, line_width, [&](std::span<const GroundPoint> ring) {
    scan_fill(width, height, std::array{ring}, xs, span);
  });
}

}  // namespace vexo
