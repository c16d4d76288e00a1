/*
 * Menu rows with an icon, a label and, at the right edge, nothing, a shortcut or a check mark. The
 * public functions choose the id prefix and the trailing part, and one shared function measures
 * the row, submits it, reads the interaction and paints. The checked state belongs to the caller:
 * a row shows it but does not change it.
 */
#include "VexoFramework/widgets/menu.h"

#include <algorithm>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo::fw {

namespace {

enum class Trailing { None, Shortcut, Check };

// Rows are laid out by hand (like ImGui's own menu items): the natural width is submitted
// so a menu fits its widest row, and the row is drawn across the whole menu width. The
// hover fill uses the previous frame's hover, kept per id, because the fill is painted
// under the content before this frame's hover is known.
Response menu_row(const char* kind, std::string_view icon, std::string_view text, Trailing trailing,
                  std::string_view shortcut, bool checked) {
  Response r;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return r;
  const Palette& pal = current_palette();
  ImGui::PushID(kind);
  // Icon and shortcut do not enter the id, so rows of one kind need different texts within the
  // same ID scope.
  const ImGuiID id = window->GetID(text.data(), text.data() + text.size());
  ImGui::PopID();

  ImFont* body = font(TextStyle::Body);
  ImFont* mono = font(mono_medium_font(11));
  const Margins m{pt(6), pt(6), pt(3), pt(3)};
  const float gap = pt(10), icon_px = pt(14);
  const ImVec2 label_size = text_size(body, text);
  // A check row reserves the mark's width even when unchecked, so toggling it does not resize the
  // menu.
  const float trailing_w = trailing == Trailing::Check      ? icon_px
                           : trailing == Trailing::Shortcut ? text_size(mono, shortcut).x
                                                            : 0.0f;
  const float content_h = std::max({icon_px, label_size.y, mono->FontSize});
  // At one pixel per point, a label 80 wide gives 6 + 14 + 10 + 80 + 6 = 116, and a shortcut 40
  // wide raises that to 180.
  float natural = m.left + icon_px + gap + label_size.x + m.right;
  if (trailing != Trailing::None) natural += pt(24) + trailing_w;
  const float avail = ImGui::GetContentRegionAvail().x;
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect bb(pos, {pos.x + std::max(natural, avail), pos.y + m.top + content_h + m.bottom});

  // Only the natural width is reported. Reporting the stretched one would feed the menu's present
  // width back into its content size and keep it from shrinking.
  ImGui::ItemSize({natural, bb.GetHeight()});
  if (!ImGui::ItemAdd(bb, id)) return r;
  ImGuiStorage* storage = window->DC.StateStorage;
  // Must be read before the new hover overwrites it below. A row without a stored value counts as
  // not hovered.
  const bool was_hovered = storage->GetBool(id, false);
  r = button_response(bb, id);
  storage->SetBool(id, r.hovered);

  ImDrawList* dl = window->DrawList;
  if (was_hovered) dl->AddRectFilled(bb.Min, bb.Max, widget_color(pal.hover_fill), pt(4));
  const float cy = bb.Min.y + m.top + content_h * 0.5f;
  float x = bb.Min.x + m.left;
  const Color icon_tint = trailing == Trailing::Check && checked ? pal.accent : pal.text_muted;
  Image img = icon_image(icon, 14, icon_tint);
  img.tint = widget_color(icon_tint);
  draw_image(dl, img, {x, cy - img.size.y * 0.5f});
  x += icon_px + gap;
  draw_text(dl, body, {x, cy - label_size.y * 0.5f}, widget_color(pal.text), text);
  // Trailing parts are placed from the right edge, so they line up across rows of equal width.
  const float right = bb.Max.x - m.right;
  if (trailing == Trailing::Shortcut) {
    draw_text(dl, mono, {right - trailing_w, cy - mono->FontSize * 0.5f},
              widget_color(pal.text_muted), shortcut);
  } else if (trailing == Trailing::Check && checked) {
    Image check = icon_image("check", 14, pal.accent);
    check.tint = widget_color(pal.accent);
    draw_image(dl, check, {right - icon_px, cy - check.size.y * 0.5f});
  }
  return r;
}

}  // namespace

Response menu_item(std::string_view icon, std::string_view label,
                   std::optional<std::string_view> shortcut) {
  // A shortcut that is present but empty still reserves the 24-point gap, while nullopt reserves
  // nothing.
  return menu_row("vexo_menu_item", icon, label, shortcut ? Trailing::Shortcut : Trailing::None,
                  shortcut.value_or(""), false);
}

Response menu_item_plain(std::string_view icon, std::string_view label,
                         std::optional<std::string_view> shortcut) {
  return menu_item(icon, label, shortcut);
}

// Its own id prefix keeps a check row apart from a plain row with the same text. The caller flips
// its flag when the response reports a click.
Response menu_check_item(std::string_view icon, std::string_view label, bool checked) {
  return menu_row("vexo_menu_check", icon, label, Trailing::Check, "", checked);
}

}  // namespace vexo::fw
