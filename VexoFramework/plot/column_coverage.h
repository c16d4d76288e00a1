#pragma once
// A dense polyline as the pixels it covers: each pixel column of a rectangle keeps the rows
// the stroke passes through there, so that a line of a million points drawn again costs the
// columns' runs of covered pixels rather than its points. The points are streamed in once per
// view; the runs are what gets painted every frame while the view stands.
//
// A column's stroke reaches from the lowest to the highest point of the line inside it (the
// line entering and leaving at the column's edges counts), widened by half the stroke width
// above and below; a pixel is covered when its centre lies in that reach. The picture stays
// within a pixel of the anti-aliased polyline of the same width, without its fringes.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <vector>

namespace vexo::fw::plot {

// The covered pixels of one column, in screen coordinates: [x, x + 1) × [top, bottom).
struct PixelRun {
  float x = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
  bool operator==(const PixelRun&) const = default;
};

class ColumnCoverage {
 public:
  // Starts over for the whole pixels that meet `rect` and strokes `width` pixels wide. The
  // buffers keep their capacity.
  void reset(const ImRect& rect, float width);
  // The next point of the current polyline, in screen coordinates (finite).
  void add(double sx, double sy);
  // The next point starts a new polyline.
  void end_line();
  // Adds the pixels `other` covers, when it was reset for the same rectangle and width (false
  // and nothing added otherwise): pieces of one line streamed apart, each starting at the
  // point the one before ended on, cover together the pixels the whole line covers.
  bool merge(const ColumnCoverage& other);
  // The covered pixels, column by column from the left, top down in each; into `out`
  // (cleared first).
  void runs(std::vector<PixelRun>& out) const;
  // The same for the pixels inside `window` only (its whole pixels, clipped to the rectangle
  // reset for), moved by `offset` (whole pixels): a view panned by whole pixels is drawn from
  // a coverage made once over a larger rectangle.
  void runs(std::vector<PixelRun>& out, const ImRect& window, ImVec2 offset) const;
  // The whole pixels the coverage keeps, as reset for (empty when the rectangle was unusable).
  ImRect bounds() const;

 private:
  void flush(std::int64_t column, double lo, double hi);

  std::vector<std::uint64_t> bits_;  // column after column, `words_` words each
  double left_ = 0.0;
  double top_ = 0.0;
  std::int64_t cols_ = 0;
  std::int64_t rows_ = 0;
  std::int64_t words_ = 0;
  double half_ = 0.5;
  // The point before, relative to the corner, its column and the reach there so far.
  bool open_ = false;
  double x_ = 0.0;
  double y_ = 0.0;
  std::int64_t col_ = 0;
  double lo_ = 0.0;
  double hi_ = 0.0;
};

}  // namespace vexo::fw::plot
