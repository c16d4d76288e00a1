#pragma once
// A recorded frame read by kind of shape: the glyphs of texts apart from lines and fills, so
// that tests can ask where a colour's labels lie, what lies behind them and what came first.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <vector>

#include "VexoFramework/testing/headless.h"

namespace vexo::fw::testing {

enum class Drawn { Glyphs, Shapes };

struct DrawnExtent {
  std::size_t count = 0;  // vertices
  ImRect bounds{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  // Places of the first and last of them in the frame's draw order.
  std::size_t first = 0;
  std::size_t last = 0;
};

// The vertices of one colour in the last frame, glyphs only or all but glyphs; inside a
// rectangle when one is given. Glyphs are told apart by their texture coordinates: lines
// and fills sample the atlas's white pixel or its baked lines, a glyph its own cell.
DrawnExtent drawn_extent(HeadlessUi& ui, ImU32 color, Drawn what, ImRect within = {});

// Rows of screen y, top < bottom.
struct CoveredSpan {
  float top = 0.0f;
  float bottom = 0.0f;
};

// What the lines and fills of one colour (its RGB; anti-aliased edges fade its alpha to
// nothing) cover in each pixel column [x, x + 1) of `columns` from `first_x`, where they are
// at least half as opaque as the colour itself: per column the merged spans, top down.
// Shapes count only inside their own clip rectangle, as a renderer would cut them.
std::vector<std::vector<CoveredSpan>> column_coverage(HeadlessUi& ui, ImU32 color, int first_x,
                                                      int columns);

// The colours of the glyphs drawn inside a rectangle in the last frame, each once.
std::vector<ImU32> glyph_colors(HeadlessUi& ui, ImRect within);

// The baselines of the glyphs of one colour in the last frame (inside a rectangle when one is
// given), each once, top down. Each glyph's is read from its place in its font, so texts of
// other letters and sizes tell whether they stand on one line, which their extents cannot:
// a smaller font's letters or a descender move the extents, not the baseline.
std::vector<float> glyph_baselines(HeadlessUi& ui, ImU32 color, ImRect within = {});

}  // namespace vexo::fw::testing
