/*
 * Finds drawn text by working back from the vertices of the last headless frame. Draws that use
 * the font atlas become glyph quads, the wanted text becomes the glyphs of each loaded font in
 * turn, and a run of quads with the same atlas cells is a hit. The close button is instead
 * computed from its window's geometry. Both lookups read the current ImGui context, so a frame
 * must have been drawn first.
 */
#include "frame_lookup_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vexo::testing {

namespace {

struct GlyphQuad {
  ImVec2 uv0, uv1;
  ImRect rect;
};

bool same(ImVec2 a, ImVec2 b) {
  return a.x == b.x && a.y == b.y;
}

// ImGui draws a glyph as two triangles (corners 0 1 2, 0 2 3) over its atlas cell.
std::vector<GlyphQuad> glyph_quads(const fw::testing::HeadlessUi& ui) {
  const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
  std::vector<GlyphQuad> quads;
  for (const fw::testing::DrawnCommand& d : ui.draws()) {
    if (d.texture != atlas) continue;
    const std::vector<ImDrawVert>& v = d.vertices;
    std::size_t k = 0;
    while (k + 6 <= v.size()) {
      // Plain shapes also use the atlas texture but sample a single point, so equal corners rule
      // them out. After a mismatch the walk moves on by one triangle: with a lone triangle first,
      // the glyph's quad is found at 3.
      const ImVec2 uv0 = v[k].uv, uv1 = v[k + 2].uv;
      const bool quad = !same(uv0, uv1) && same(v[k + 1].uv, {uv1.x, uv0.y}) &&
                        same(v[k + 3].uv, uv0) && same(v[k + 4].uv, uv1) &&
                        same(v[k + 5].uv, {uv0.x, uv1.y});
      if (quad) {
        quads.push_back({uv0, uv1, ImRect(v[k].pos, v[k + 2].pos)});
        k += 6;
      } else {
        k += 3;
      }
    }
  }
  return quads;
}

std::vector<ImWchar> code_points(std::string_view utf8) {
  std::vector<ImWchar> out;
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) {
    unsigned int c = 0;
    p += ImTextCharFromUtf8(&c, p, end);
    out.push_back(static_cast<ImWchar>(c));
  }
  return out;
}

}  // namespace

std::vector<ImRect> text_rects(const fw::testing::HeadlessUi& ui, std::string_view utf8) {
  const std::vector<GlyphQuad> quads = glyph_quads(ui);
  const std::vector<ImWchar> chars = code_points(utf8);
  std::vector<ImRect> found;
  for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    std::vector<const ImFontGlyph*> wanted;
    for (const ImWchar c : chars) {
      const ImFontGlyph* g = font->FindGlyph(c);
      // Spaces have no visible glyph and draw no quad, so "a b" looks for two neighbouring quads.
      if (g && g->Visible) wanted.push_back(g);
    }
    // An empty run would match at every position.
    if (wanted.empty()) continue;
    for (std::size_t at = 0; at + wanted.size() <= quads.size(); ++at) {
      bool match = true;
      for (std::size_t k = 0; k < wanted.size() && match; ++k) {
        match = same(quads[at + k].uv0, {wanted[k]->U0, wanted[k]->V0}) &&
                same(quads[at + k].uv1, {wanted[k]->U1, wanted[k]->V1});
      }
      if (!match) continue;
      ImRect r = quads[at].rect;
      for (std::size_t k = 1; k < wanted.size(); ++k) r.Add(quads[at + k].rect);
      found.push_back(r);
    }
  }
  std::sort(found.begin(), found.end(), [](const ImRect& a, const ImRect& b) {
    return a.Min.y != b.Min.y ? a.Min.y < b.Min.y : a.Min.x < b.Min.x;
  });
  return found;
}

ImVec2 text_centre(const fw::testing::HeadlessUi& ui, std::string_view utf8) {
  const std::vector<ImRect> rects = text_rects(ui, utf8);
  EXPECT_FALSE(rects.empty()) << "text \"" << utf8 << "\" was not drawn";
  // The failed expectation does not stop the test, so the caller gets a point off the screen.
  return rects.empty() ? ImVec2{-100, -100} : rects.front().GetCenter();
}

ImVec2 close_button_centre(const fw::testing::HeadlessUi& ui, const char* window_name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(window_name);
  EXPECT_TRUE(w && w->Active) << "window " << window_name << " was not drawn";
  if (!w || !w->Active) return {-100, -100};
  // ImGui puts the button at the title bar's right end, a font size square inside the frame
  // padding.
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  const float title = w->TitleBarHeight();
  const float font = title - pad.y * 2;
  // With a title bar 19 high and padding (4, 3), font is 13 and the centre lies 10.5 left of the
  // right edge and 9.5 below the top.
  return {w->Rect().Max.x - pad.x - font * 0.5f, w->Rect().Min.y + title * 0.5f};
}

}  // namespace vexo::testing
