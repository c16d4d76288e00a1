/*
 * Answers questions about a recorded frame from its triangles alone. HeadlessUi supplies them as
 * draw commands with three vertices per triangle, so a frame must have been run in recording mode
 * first. is_glyph splits text from lines and fills by texture coordinates. column_coverage cuts
 * triangles down to single pixel columns, while the other queries read vertices directly. Each
 * query makes the context current before it reads the font atlas from ImGui's IO.
 */
#include "VexoFramework/testing/drawn_shapes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vexo::fw::testing {
namespace {

// Exact comparison is enough because ImGui copies these coordinates from the atlas into the
// vertices without arithmetic.
bool same_uv(ImVec2 a, ImVec2 b) {
  return a.x == b.x && a.y == b.y;
}

bool is_glyph(const ImDrawVert& v, const ImFontAtlas& atlas) {
  if (same_uv(v.uv, atlas.TexUvWhitePixel)) return false;
  // Each entry holds the texture coordinates of both sides of a baked line of one width, and a
  // line's vertices carry one or the other.
  for (const ImVec4& line : atlas.TexUvLines) {
    if (same_uv(v.uv, {line.x, line.y}) || same_uv(v.uv, {line.z, line.w})) return false;
  }
  return true;
}

// A vertex of a triangle being cut: position and opacity, which vary linearly over it.
struct CutVertex {
  float x, y, alpha;
};

// Keeps the part of a convex polygon where `keep` (linear over the polygon) is not negative.
template <class Keep>
void cut(std::vector<CutVertex>& poly, const Keep& keep) {
  // Walks the edges in order: a kept corner is copied, and an edge that changes sides adds its
  // crossing point. The result stays convex and in order, so cuts can follow one another. An empty
  // polygon stays empty.
  std::vector<CutVertex> out;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const CutVertex& a = poly[i];
    const CutVertex& b = poly[(i + 1) % poly.size()];
    const float ka = keep(a), kb = keep(b);
    if (ka >= 0.0f) out.push_back(a);
    if ((ka < 0.0f) != (kb < 0.0f)) {
      // The signs differ here, so the divisor is never zero. With opacity falling from 255 to 0
      // and a threshold of 127.5, ka is 127.5 and kb is -127.5, so t is 0.5: the middle of the
      // fading edge.
      const float t = ka / (ka - kb);
      out.push_back(
          {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.alpha + (b.alpha - a.alpha) * t});
    }
  }
  poly.swap(out);
}

}  // namespace

std::vector<std::vector<CoveredSpan>> column_coverage(HeadlessUi& ui, ImU32 color, int first_x,
                                                      int columns) {
  ui.fw().make_current();
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  constexpr ImU32 kRgb = ~IM_COL32_A_MASK;
  const float half = static_cast<float>((color >> IM_COL32_A_SHIFT) & 0xFF) * 0.5f;
  // One list per column even where nothing is drawn; a negative count gives no columns.
  std::vector<std::vector<CoveredSpan>> spans(static_cast<std::size_t>(std::max(columns, 0)));
  std::vector<CutVertex> poly;
  for (const DrawnCommand& d : ui.draws()) {
    for (std::size_t i = 0; i + 2 < d.vertices.size(); i += 3) {
      const ImDrawVert* v = &d.vertices[i];
      bool ours = true;
      // Opacity is left out of the comparison so that triangles of the fading edges, whose outer
      // corners are transparent, still count.
      for (int k = 0; k < 3; ++k) ours = ours && (v[k].col & kRgb) == (color & kRgb);
      if (!ours || is_glyph(v[0], atlas)) continue;
      const float lo_x = std::max(std::min({v[0].pos.x, v[1].pos.x, v[2].pos.x}), d.clip.x);
      const float hi_x = std::min(std::max({v[0].pos.x, v[1].pos.x, v[2].pos.x}), d.clip.z);
      // Limiting both ends to the requested columns keeps the index x - first_x inside the result.
      const int from = std::max(static_cast<int>(std::floor(lo_x)), first_x);
      const int to = std::min(static_cast<int>(std::floor(hi_x)), first_x + columns - 1);
      for (int x = from; x <= to; ++x) {
        // The triangle is rebuilt for each column because the cuts below consume it.
        poly.clear();
        for (int k = 0; k < 3; ++k) {
          poly.push_back(
              {v[k].pos.x, v[k].pos.y, static_cast<float>((v[k].col >> IM_COL32_A_SHIFT) & 0xFF)});
        }
        const float left = std::max(static_cast<float>(x), d.clip.x);
        const float right = std::min(static_cast<float>(x + 1), d.clip.z);
        cut(poly, [&](const CutVertex& p) { return p.x - left; });
        cut(poly, [&](const CutVertex& p) { return right - p.x; });
        cut(poly, [&](const CutVertex& p) { return p.y - d.clip.y; });
        cut(poly, [&](const CutVertex& p) { return d.clip.w - p.y; });
        cut(poly, [&](const CutVertex& p) { return p.alpha - half; });
        // Nothing is left when the triangle misses the clip rectangle in this column or is too
        // faint there.
        if (poly.empty()) continue;
        CoveredSpan s{FLT_MAX, -FLT_MAX};
        for (const CutVertex& p : poly) {
          s.top = std::min(s.top, p.y);
          s.bottom = std::max(s.bottom, p.y);
        }
        spans[static_cast<std::size_t>(x - first_x)].push_back(s);
      }
    }
  }
  for (std::vector<CoveredSpan>& column : spans) {
    // Sorted by top, one pass is enough: a span can only join the last merged one. Spans 10 to 14,
    // 14 to 20 and 25 to 30 become 10 to 20 and 25 to 30.
    std::sort(column.begin(), column.end(),
              [](const CoveredSpan& a, const CoveredSpan& b) { return a.top < b.top; });
    std::vector<CoveredSpan> merged;
    for (const CoveredSpan& s : column) {
      // Triangles of one stroke meet edge to edge, up to float rounding.
      if (!merged.empty() && s.top <= merged.back().bottom + 1e-3f) {
        // The maximum matters when a span lies wholly inside the one before it.
        merged.back().bottom = std::max(merged.back().bottom, s.bottom);
      } else {
        merged.push_back(s);
      }
    }
    column.swap(merged);
  }
  return spans;
}

DrawnExtent drawn_extent(HeadlessUi& ui, ImU32 color, Drawn what, ImRect within) {
  ui.fw().make_current();
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  // The default rectangle has no size and stands for the whole frame.
  const bool anywhere = within.GetWidth() <= 0 || within.GetHeight() <= 0;
  DrawnExtent e;
  std::size_t order = 0;
  for (const DrawnCommand& d : ui.draws()) {
    for (const ImDrawVert& v : d.vertices) {
      // Counted before the filters, so places found for different colours in the same frame can be
      // compared to tell which was drawn first.
      const std::size_t at = order++;
      // The colour must match with its opacity, so the transparent vertices of soft edges are not
      // counted.
      if (v.col != color || (!anywhere && !within.Contains(v.pos))) continue;
      if (is_glyph(v, atlas) != (what == Drawn::Glyphs)) continue;
      if (e.count++ == 0) e.first = at;
      e.last = at;
      e.bounds.Add(v.pos);
    }
  }
  return e;
}

// Colours come in the order they are first drawn. An empty rectangle matches nothing here, unlike
// in the queries that read it as the whole frame.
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

std::vector<float> glyph_baselines(HeadlessUi& ui, ImU32 color, ImRect within) {
  ui.fw().make_current();
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const bool anywhere = within.GetWidth() <= 0 || within.GetHeight() <= 0;
  std::vector<float> baselines;
  for (const DrawnCommand& d : ui.draws()) {
    // A glyph is two triangles that both start at its top-left corner.
    for (std::size_t i = 0; i + 2 < d.vertices.size(); i += 3) {
      const ImDrawVert& corner = d.vertices[i];
      if (corner.col != color || !is_glyph(corner, atlas)) continue;
      if (!anywhere && !within.Contains(corner.pos)) continue;
      for (const ImFont* font : atlas.Fonts) {
        for (const ImFontGlyph& g : font->Glyphs) {
          // Vertices do not name their font, so the glyph is found by its cell's top left corner
          // across the atlas. A corner at y 103 with Y0 3 and a rounded ascent of 13 puts the
          // baseline at 113.
          if (g.U0 != corner.uv.x || g.V0 != corner.uv.y) continue;
          // The atlas places every glyph's top this far below its line's top and the
          // baseline at the font's rounded ascent.
          const float baseline = corner.pos.y - g.Y0 + IM_ROUND(font->Ascent);
          // Letters of one line can differ by float rounding, so values closer than 0.01 count as
          // the same baseline.
          if (std::none_of(baselines.begin(), baselines.end(),
                           [&](float b) { return std::fabs(b - baseline) < 0.01f; }))
            baselines.push_back(baseline);
        }
      }
    }
  }
  std::sort(baselines.begin(), baselines.end());
  return baselines;
}

}  // namespace vexo::fw::testing
