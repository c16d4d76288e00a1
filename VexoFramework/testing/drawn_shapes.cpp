#include "VexoFramework/testing/drawn_shapes.h"

#include <algorithm>

namespace vexo::fw::testing {
namespace {

bool same_uv(ImVec2 a, ImVec2 b) {
  return a.x == b.x && a.y == b.y;
}

bool is_glyph(const ImDrawVert& v, const ImFontAtlas& atlas) {
  if (same_uv(v.uv, atlas.TexUvWhitePixel)) return false;
  for (const ImVec4& line : atlas.TexUvLines) {
    if (same_uv(v.uv, {line.x, line.y}) || same_uv(v.uv, {line.z, line.w})) return false;
  }
  return true;
}

}  // namespace

DrawnExtent drawn_extent(HeadlessUi& ui, ImU32 color, Drawn what, ImRect within) {
  ui.fw().make_current();
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const bool anywhere = within.GetWidth() <= 0 || within.GetHeight() <= 0;
  DrawnExtent e;
  std::size_t order = 0;
  for (const DrawnCommand& d : ui.draws()) {
    for (const ImDrawVert& v : d.vertices) {
      const std::size_t at = order++;
      if (v.col != color || (!anywhere && !within.Contains(v.pos))) continue;
      if (is_glyph(v, atlas) != (what == Drawn::Glyphs)) continue;
      if (e.count++ == 0) e.first = at;
      e.last = at;
      e.bounds.Add(v.pos);
    }
  }
  return e;
}

std::vector<ImU32> glyph_colors(HeadlessUi& ui, ImRect within) {
  ui.fw().make_current();
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  std::vector<ImU32> colors;
  for (const DrawnCommand& d : ui.draws()) {
    for (const ImDrawVert& v : d.vertices) {
      if (!within.Contains(v.pos) || !is_glyph(v, atlas)) continue;
      if (std::find(colors.begin(), colors.end(), v.col) == colors.end()) colors.push_back(v.col);
    }
  }
  return colors;
}

}  // namespace vexo::fw::testing
