#pragma once
// The ground texture's own small rasteriser: even-odd scanline fills and thick polylines
// into a plain RGBA image. No anti-aliasing and no blending: a pixel is either covered
// with the new colour (red, green and blue; alpha is kept) or left alone. Coordinates are
// image pixels, x to the right and y downwards; pixel (c, r) covers [c, c+1) × [r, r+1).

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vexo {

struct GroundCanvas {
  // 4 bytes a pixel (red, green, blue, alpha), rows from the top, each from column 0;
  // exactly width × height × 4 bytes.
  std::vector<std::uint8_t> pixels;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

struct GroundPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// A closed ring: the edge from the last point back to the first is implied.
using GroundRing = std::vector<GroundPoint>;

// Colours are packed 0x00BBGGRR: red in the low byte; the top byte is not used.
using GroundRgb = std::uint32_t;

// Paints the spans between pairs of crossings of each row's centre line (even-odd rule),
// all rings together, so a ring inside another cuts a hole. Rings of fewer than 3 points
// and edges with a non-finite coordinate give no crossings. Clipped to the image.
void fill_polygon(GroundCanvas& canvas, std::span<const GroundRing> rings, GroundRgb colour);

// An open line of `width` pixels (at least 1.2) through the points: one quadrilateral a
// segment, and above 2.5 pixels an octagon at every point to round joints and ends.
void stroke_polyline(GroundCanvas& canvas, std::span<const GroundPoint> points, float width,
                     GroundRgb colour);

// The same two operations on an image of the given size, handing each covered span (row,
// first column, one past the last column) to `span` instead of writing pixels: what a
// fill would cover, for a benchmark's floor or a check of the exact span ends.
using GroundSpanSink =
    std::function<void(std::uint64_t row, std::uint64_t begin, std::uint64_t end)>;
void fill_polygon_spans(std::uint64_t width, std::uint64_t height,
                        std::span<const GroundRing> rings, const GroundSpanSink& span);
// fill_polygon_spans without the shortcut taken by single small rings that rise once and
// fall once: the plain scan that shortcut must match span for span.
void fill_polygon_spans_general(std::uint64_t width, std::uint64_t height,
                                std::span<const GroundRing> rings, const GroundSpanSink& span);
void stroke_polyline_spans(std::uint64_t width, std::uint64_t height,
                           std::span<const GroundPoint> points, float line_width,
                           const GroundSpanSink& span);

}  // namespace vexo
