/*
 * Small square buttons whose symbols are made of line segments. One frame function reserves the
 * square, takes the interaction, paints the hover fill and returns the inner rectangle with the
 * stroke to use. A template hands that rectangle's corners to a lambda for each symbol, which only
 * chooses which corners to connect. The response goes back to the caller, which acts on the click.
 */
#include "VexoFramework/widgets/glyph_buttons.h"

#include <algorithm>

#include "VexoFramework/context.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo::fw {

GlyphButtonFrame glyph_button_frame(std::string_view id_text) {
  GlyphButtonFrame out;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return out;
  // With one pixel per point, a frame height of 30 gives a square of 22, and one of 12 gives 16.
  const float s = std::clamp(ImGui::GetFrameHeight(), pt(16), pt(22));
  const ImGuiID id = window->GetID(id_text.data(), id_text.data() + id_text.size());
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + ImVec2{s, s});
  ImGui::ItemSize(bb.GetSize());
  // ItemSize has already run, so a clipped square still takes up its place in the row.
  if (!ImGui::ItemAdd(bb, id)) return out;
  out.response = button_response(bb, id);
  const Visuals& v = context().visuals;
  const WidgetVisuals& look = out.response.held      ? v.active
                              : out.response.hovered ? v.hovered
                                                     : v.inactive;
  if (out.response.hovered) {
    window->DrawList->AddRectFilled(bb.Min, bb.Max, widget_color(look.weak_fill),
                                    pt(look.corner_radius));
  }
  // Cutting 30 % from each side leaves the middle 40 %: for s = 20 the glyph runs from 6 to 14.
  const float inset = 0.3f * s;
  out.glyph = ImRect(bb.Min + ImVec2{inset, inset}, bb.Max - ImVec2{inset, inset});
  out.stroke_width = pt(look.foreground_width);
  out.stroke = look.foreground;
  return out;
}

namespace {

// The frame, then the glyph's lines when the square was laid out.
template <class DrawLines>
Response glyph_button(std::string_view id, DrawLines draw_lines) {
  const GlyphButtonFrame f = glyph_button_frame(id);
  if (f.response.id != 0) {
    const ImRect& g = f.glyph;
    const ImVec2 tl = g.Min, tr{g.Max.x, g.Min.y}, br = g.Max, bl{g.Min.x, g.Max.y};
    const auto line = [&, dl = ImGui::GetWindowDrawList(), col = widget_color(f.stroke)](
                          ImVec2 a, ImVec2 b) { dl->AddLine(a, b, col, f.stroke_width); };
    draw_lines(line, tl, tr, br, bl);
  }
  return f.response;
}

}  // namespace

Response close_cross_button(std::string_view id) {
  return glyph_button(id, [](auto line, ImVec2 tl, ImVec2 tr, ImVec2 br, ImVec2 bl) {
    line(tl, br);
    line(tr, bl);
  });
}

Response maximize_square_button(std::string_view id) {
  return glyph_button(id, [](auto line, ImVec2 tl, ImVec2 tr, ImVec2 br, ImVec2 bl) {
    line(tl, tr);
    line(tr, br);
    line(br, bl);
    line(bl, tl);
  });
}

}  // namespace vexo::fw
