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

// The colours of the glyphs drawn inside a rectangle in the last frame, each once.
std::vector<ImU32> glyph_colors(HeadlessUi& ui, ImRect within);

}  // namespace vexo::fw::testing
