// The two icon buttons used across the program.
#include <algorithm>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo::fw {

// The size follows the content and the button is placed at the cursor. A skipped or clipped button
// returns a default Response.
Response icon_button(std::optional<std::string_view> icon, std::string_view text) {
  Response r;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return r;
  const ImGuiStyle& style = ImGui::GetStyle();
  const Palette& pal = current_palette();
  ImFont* f = font(TextStyle::Button);
  const ImVec2 label_size = text_size(f, text);
  const float icon_px = icon ? pt(14) : 0.0f;
  // The gap is needed only between an icon and a text; either one alone is not shifted by it.
  const float gap = icon && !text.empty() ? style.ItemInnerSpacing.x : 0.0f;
  const ImVec2 content{icon_px + gap + label_size.x, std::max(icon_px, label_size.y)};
  const ImVec2 size{content.x + style.FramePadding.x * 2,
                    std::max(pt(26), content.y + style.FramePadding.y * 2)};
  // The icon takes no part in the id, so buttons with equal text in one id scope need a PushID
  // around them.
  const ImGuiID id = window->GetID(("vexo_icon_button" + std::string(text)).c_str());
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
  // Comes before the clipping test, so a button scrolled out of view still takes its place in the
  // layout.
  ImGui::ItemSize(size, style.FramePadding.y);
  if (!ImGui::ItemAdd(bb, id)) return r;
  r = button_response(bb, id);
  // The pressed colour needs both held and hovered: sliding off with the button down shows the
  // normal fill again.
  const ImU32 fill = ImGui::GetColorU32(r.held && r.hovered ? ImGuiCol_ButtonActive
                                        : r.hovered         ? ImGuiCol_ButtonHovered
                                                            : ImGuiCol_Button);
  ImGui::RenderFrame(bb.Min, bb.Max, fill, true, style.FrameRounding);
  float x = bb.Min.x + style.FramePadding.x;
  if (icon) {
    Image img = icon_image(*icon, 14, pal.text);
    img.tint = widget_color(pal.text);
    draw_image(window->DrawList, img, {x, bb.GetCenter().y - img.size.y * 0.5f});
    x += icon_px + gap;
  }
  draw_text(window->DrawList, f, {x, bb.GetCenter().y - label_size.y * 0.5f},
            widget_color(pal.text), text);
  return r;
}

// A fixed square of 20 points with the icon centred in it. The id is made of the icon name and the
// suffix, so buttons with the same icon in one scope need different suffixes.
Response icon_only_button(std::string_view icon, Color tint, std::string_view id_suffix) {
  Response r;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return r;
  const ImVec2 size = pt(20, 20);
  const ImGuiID id =
      window->GetID(("vexo_icon_only" + std::string(icon) + std::string(id_suffix)).c_str());
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
  ImGui::ItemSize(size);
  if (!ImGui::ItemAdd(bb, id)) return r;
  r = button_response(bb, id);
  Image img = icon_image(icon, 13, tint);
  img.tint = widget_color(tint);
  draw_image(window->DrawList, img, bb.GetCenter() - img.size * 0.5f);
  return r;
}

}  // namespace vexo::fw
