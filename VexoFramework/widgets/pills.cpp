/*
 * Draws small framed marks at the layout cursor: pills, chips, key hints and a dot. The framed
 * ones measure their text first, then hand the content size to add_frame, which reserves the
 * space, registers the item and fills the response; they paint only when it returns a rectangle.
 * The padding used for painting repeats the margins given to add_frame, so the two must change
 * together. The dot has no text to make an id from and registers itself without one.
 */
#include "VexoFramework/widgets/pills.h"

#include <algorithm>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/text_case.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "base/unicode.h"

namespace vexo::fw {

ToneColors tone_colors(Tone tone) {
  const Palette& p = current_palette();
  switch (tone) {
    case Tone::Neutral:
      return {p.text_muted, p.field_fill};
    case Tone::Accent:
      return {p.accent, p.accent_tint};
    case Tone::Success:
      return {p.success, p.success_tint};
    case Tone::Warning:
      return {p.warning, p.warning_tint};
    case Tone::Danger:
      return {p.danger, p.danger_tint};
  }
  // Reached only by a value outside the enumerators, which then looks neutral.
  return {p.text_muted, p.field_fill};
}

namespace {

// Adds a framed item of the content size plus margins; returns its rectangle, or none when
// clipped. The response carries hover only (pills are not buttons).
std::optional<ImRect> add_frame(const char* kind, std::string_view key, ImVec2 content,
                                const Margins& m, Response& r) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return std::nullopt;
  // The kind is part of the id, so a pill and a chip with the same text stay apart. Two of one
  // kind with the same key under the same id stack share an id.
  ImGui::PushID(kind);
  const ImGuiID id = window->GetID(key.data(), key.data() + key.size());
  ImGui::PopID();
  const ImVec2 size{content.x + m.left + m.right, content.y + m.top + m.bottom};
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
  // The space is taken before the clipping test, so items scrolled out of view still count in the
  // layout. On a clipped item the response stays at its defaults.
  ImGui::ItemSize(size);
  if (!ImGui::ItemAdd(bb, id)) return std::nullopt;
  r.id = id;
  r.rect = bb;
  // Asks about the last item, so it has to follow ItemAdd directly.
  r.hovered = ImGui::IsItemHovered();
  return bb;
}

// Text with extra space after every character.
float spaced_width(ImFont* f, std::string_view text, float spacing) {
  float w = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    unicode::decode_utf8(text, pos);
    w += text_size(f, text.substr(start, pos - start)).x + spacing;
  }
  // The space after the last character is taken off again: three characters of 6 with a spacing of
  // 0.4 give 3 * 6.4 - 0.4 = 18.8. Empty text gives 0.
  return w > 0 ? w - spacing : 0;
}

// Steps through the characters as spaced_width does, so the drawn text ends where the measured
// width says.
void draw_spaced(ImDrawList* dl, ImFont* f, ImVec2 at, ImU32 col, std::string_view text,
                 float spacing) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    unicode::decode_utf8(text, pos);
    const std::string_view ch = text.substr(start, pos - start);
    draw_text(dl, f, at, col, ch);
    at.x += text_size(f, ch).x + spacing;
  }
}

}  // namespace

Response tone_pill(Tone tone, std::optional<std::string_view> icon, std::string_view text) {
  Response r;
  const ToneColors c = tone_colors(tone);
  ImFont* f = font(FontId{11.5f, Family::Proportional});
  const ImVec2 ts = text_size(f, text);
  // Without an icon both its width and the gap vanish. With one, a text 30 wide makes a content of
  // 10 + 5 + 30 = 45, and the side margins bring the pill to 59, in points.
  const float icon_px = icon ? pt(10) : 0.0f;
  const float gap = icon ? pt(5) : 0.0f;
  const ImVec2 content{icon_px + gap + ts.x, std::max(icon_px, ts.y)};
  // The id comes from the text alone, so a pill keeps it when its tone or icon changes.
  const auto bb = add_frame("vexo_tone_pill", text, content, {pt(7), pt(7), pt(1), pt(1)}, r);
  if (!bb) return r;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(bb->Min, bb->Max, widget_color(c.fill), pt(9));
  float x = bb->Min.x + pt(7);
  const float cy = bb->GetCenter().y;
  if (icon) {
    Image img = icon_image(*icon, 10, c.strong);
    // The tint is set again through widget_color so that the icon fades with the text in a
    // disabled block.
    img.tint = widget_color(c.strong);
    draw_image(dl, img, {x, cy - img.size.y * 0.5f});
    x += icon_px + gap;
  }
  draw_text(dl, f, {x, cy - ts.y * 0.5f}, widget_color(c.strong), text);
  return r;
}

Response bordered_chip(std::string_view text) {
  Response r;
  const Palette& p = current_palette();
  ImFont* f = font(mono_medium_font(10.5f));
  const std::string upper = to_upper(text);
  const float spacing = pt(0.4f);
  // The capitals are measured, not the text passed in, since they are what is drawn; the id below
  // still uses the caller's spelling.
  const ImVec2 content{spaced_width(f, upper, spacing), f->FontSize};
  const auto bb = add_frame("vexo_chip", text, content, {pt(5), pt(5), pt(1), pt(1)}, r);
  if (!bb) return r;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRect(bb->Min, bb->Max, widget_color(p.border), pt(4), 0, pt(1));
  draw_spaced(dl, f, {bb->Min.x + pt(5), bb->Min.y + pt(1)}, widget_color(p.icon), upper, spacing);
  return r;
}

Response key_hint_chip(std::string_view key, std::string_view action) {
  Response r;
  const Palette& p = current_palette();
  ImFont* f = font(mono_medium_font(11));
  const ImVec2 ks = text_size(f, key), as = text_size(f, action);
  const ImVec2 content{ks.x + pt(5) + as.x, f->FontSize};
  // The separator keeps the pairs "a", "bc" and "ab", "c" from joining into the same id.
  const std::string id = std::string(key) + "\x1f" + std::string(action);
  const auto bb = add_frame("vexo_key_hint", id, content, {pt(7), pt(7), pt(1), pt(1)}, r);
  if (!bb) return r;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(bb->Min, bb->Max, widget_color(p.field_fill), pt(4));
  const ImVec2 at{bb->Min.x + pt(7), bb->Min.y + pt(1)};
  draw_text(dl, f, at, widget_color(p.accent), key);
  draw_text(dl, f, {at.x + ks.x + pt(5), at.y}, widget_color(p.text_muted), action);
  return r;
}

Response color_dot(Color color) {
  Response r;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return r;
  // The circle's radius of 4 leaves 1 point free on each side of this box, and hovering counts
  // over the whole box.
  const ImVec2 size = pt(10, 10);
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
  ImGui::ItemSize(size);
  if (!ImGui::ItemAdd(bb, 0)) return r;
  r.rect = bb;
  r.hovered = ImGui::IsItemHovered();
  window->DrawList->AddCircleFilled(bb.GetCenter(), pt(4), widget_color(color), 16);
  return r;
}

}  // namespace vexo::fw
