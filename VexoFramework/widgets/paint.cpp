/*
 * Measures, cuts, wraps and draws text in a given font, and turns palette colours into ImGui ones
 * at the style's current alpha. Measuring and drawing both use the font's own size, so a width
 * from text_size matches what draw_text covers. Centred painting first splits the text into views
 * of the caller's string, then places them line by line. Nothing is kept between calls: style,
 * fonts and window are read afresh.
 */
#include "VexoFramework/widgets/paint.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "VexoFramework/theme.h"

namespace vexo::fw {

ImU32 widget_color(Color c) {
  ImU32 col = to_im_u32(c);
  const float alpha = ImGui::GetStyle().Alpha;
  if (alpha >= 1.0f) return col;
  // Only the alpha byte is scaled, and the fraction is dropped: 255 at a style alpha of 0.5 gives
  // 127.5, stored as 127.
  const auto a = static_cast<ImU32>(static_cast<float>((col >> IM_COL32_A_SHIFT) & 0xFF) * alpha);
  return (col & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
}

ImVec2 text_size(ImFont* f, std::string_view text) {
  // Empty text still has the height of one line, so a row holding it keeps its height; without a
  // font the size is zero.
  if (!f || text.empty()) return {0, f ? f->FontSize : 0};
  return f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

std::string cut_to_width(ImFont* f, std::string_view text, float width) {
  if (!f || text_size(f, text).x <= width) return std::string(text);
  constexpr std::string_view kEllipsis = "…";
  // A width smaller than the ellipsis leaves a room of 0, not a negative one. With a width of 50
  // and an ellipsis of 8, the text may take 42.
  const float room = std::max(width - text_size(f, kEllipsis).x, 0.0f);
  // Measuring stops before the first character that passes the room, never inside one.
  const char* fits = text.data();
  f->CalcTextSizeA(f->FontSize, room, 0.0f, text.data(), text.data() + text.size(), &fits);
  std::string cut(text.data(), fits);
  cut += kEllipsis;
  return cut;
}

void draw_text(ImDrawList* list, ImFont* f, ImVec2 pos, ImU32 color, std::string_view text) {
  if (!f || text.empty()) return;
  list->AddText(f, f->FontSize, pos, color, text.data(), text.data() + text.size());
}

namespace {

// The lines of `text` wrapped at `width`, without the blanks at their ends.
std::vector<std::string_view> wrapped_lines(ImFont* f, std::string_view text, float width) {
  std::vector<std::string_view> lines;
  const char* s = text.data();
  const char* const end = s + text.size();
  while (s < end) {
    const char* eol =
        static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
    const char* const paragraph_end = eol ? eol : end;
    const char* wrap = f->CalcWordWrapPositionA(1.0f, s, paragraph_end, width);
    // An empty paragraph lands here too: the minimum of one byte steps over its newline, so the
    // loop moves on and the blank line keeps a row.
    if (wrap == s) {  // not even one letter fits: one at least, whole
      unsigned int c = 0;
      wrap = s + std::max(1, ImTextCharFromUtf8(&c, s, paragraph_end));
    }
    // Blanks left at the end would count in the line's width and push its centre to the left.
    const char* last = wrap;
    while (last > s && ImCharIsBlankA(last[-1])) --last;
    lines.emplace_back(s, static_cast<std::size_t>(last - s));
    s = wrap;
    while (s < paragraph_end && ImCharIsBlankA(*s)) ++s;
    if (s == paragraph_end && eol) ++s;
  }
  return lines;
}

}  // namespace

ImRect paint_centred_wrapped(ImDrawList* list, ImFont* f, const ImRect& area, float margin,
                             ImU32 color, std::string_view text) {
  if (!f || text.empty()) return {area.GetCenter(), area.GetCenter()};
  const float width = std::max(area.GetWidth() - 2.0f * margin, 1.0f);
  const std::vector<std::string_view> lines = wrapped_lines(f, text, width);
  const float height = f->FontSize * static_cast<float>(lines.size());
  float y = std::max(area.Min.y, area.GetCenter().y - 0.5f * height);
  // The sides start inverted so that the first line sets both. The height is already known: three
  // lines of 14 make 42, which in an area from 0 to 100 start at 50 - 21 = 29.
  ImRect covered{FLT_MAX, y, -FLT_MAX, y + height};
  const ImVec4 clip{area.Min.x, area.Min.y, area.Max.x, area.Max.y};
  for (const std::string_view line : lines) {
    const float w = text_size(f, line).x;
    const float x = std::max(area.Min.x + margin, area.GetCenter().x - 0.5f * w);
    covered.Min.x = std::min(covered.Min.x, x);
    covered.Max.x = std::max(covered.Max.x, x + w);
    if (!line.empty())
      list->AddText(f, f->FontSize, {x, y}, color, line.data(), line.data() + line.size(), 0.0f,
                    &clip);
    y += f->FontSize;
  }
  return covered;
}

void label(std::string_view text, FontId font_id, Color color) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  ImFont* f = font(font_id);
  const ImVec2 size = text_size(f, text);
  // On the line's text baseline like the toolkit's own text, so that a label beside a field
  // (or after AlignTextToFramePadding) reads on the same line as the field's text.
  const ImVec2 at{window->DC.CursorPos.x,
                  window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset};
  const ImRect bb(at, at + size);
  // ItemSize comes before ItemAdd so that a clipped label still takes its place in the layout.
  ImGui::ItemSize(size, 0.0f);
  if (!ImGui::ItemAdd(bb, 0)) return;
  draw_text(window->DrawList, f, bb.Min, widget_color(color), text);
}

Response button_response(const ImRect& bb, ImGuiID id) {
  Response r;
  bool hovered = false, held = false;
  r.clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  r.hovered = hovered;
  r.held = held;
  r.id = id;
  r.rect = bb;
  return r;
}

}  // namespace vexo::fw
