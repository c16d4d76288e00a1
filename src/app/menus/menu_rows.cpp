/*
 * Turns command table entries into ImGui rows for the menu bodies. command_row evaluates a
 * command's rules, picks a plain or a ticked row and closes the menu after a click; menu_items
 * walks a declared list, calling command_row for rows and itself for submenus. Clicks come back as
 * return values, so drawing never runs a command. A submenu function that returns true has an open
 * ImGui menu, which its caller must end.
 */
#include "app/menus/menu_rows.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>

#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/menu.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/tooltip.h"
#include "plot_view/common/menu_helpers.h"

namespace vexo {

namespace {

// Must run right after the row is drawn, because IsItemHovered refers to the last item submitted.
void menu_row_tooltip(bool enabled, const MenuRowHover& hover) {
  if (enabled) {
    if (!hover.enabled.empty() && ImGui::IsItemHovered()) {
      fw::tooltip(hover.enabled);
    }
  } else if (!hover.disabled.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    // ImGui reports a disabled item as not hovered unless this flag is given, so without it the
    // text explaining a dimmed row would never appear.
    fw::tooltip(hover.disabled);
  }
}

}  // namespace

bool menu_row(std::string_view icon, std::string_view text, bool enabled, MenuRowHover hover) {
  ImGui::BeginDisabled(!enabled);
  const fw::Response r = fw::menu_item_plain(icon, text);
  ImGui::EndDisabled();
  menu_row_tooltip(enabled, hover);
  return enabled && r.clicked;
}

bool menu_check_row(std::string_view icon, std::string_view text, bool checked, bool enabled,
                    MenuRowHover hover) {
  ImGui::BeginDisabled(!enabled);
  const fw::Response r = fw::menu_check_item(icon, text, checked);
  ImGui::EndDisabled();
  menu_row_tooltip(enabled, hover);
  return enabled && r.clicked;
}

namespace {

// A submenu row: the icon in `tint` left of a label in `text` (the toolkit's text colour
// when none). The icon is painted after the row, on the menu's own draw list, so the row's
// hover highlight does not cover it; the label leaves room for it. Both sit past the inner
// left margin of the other menu rows, so icons and labels line up down the menu.
bool icon_submenu(std::string_view icon, std::string_view text, bool enabled, fw::Color tint,
                  std::optional<fw::Color> text_colour) {
  // Taken before begin_submenu: once the submenu is open it becomes the current window, and the
  // icon would be painted into it instead of beside its title.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float margin = fw::pt(6), icon_px = fw::pt(14), gap = fw::pt(10);
  const ImVec2 pos{start.x + margin, start.y};
  // The label starts 6 + 14 + 10 = 30 points from the row's left edge: margin, icon, then gap.
  ImGui::SetCursorScreenPos({pos.x + icon_px + gap, pos.y});
  // Copied because a string_view need not end in a null character, which the C string passed below
  // requires.
  const std::string label(text);
  if (text_colour) ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(*text_colour));
  const bool open = begin_submenu(label.c_str(), enabled);
  // The submenu's own rows, drawn inside BeginMenu, keep the toolkit's text colour.
  if (text_colour) ImGui::PopStyleColor();
  fw::Image img = fw::icon_image(icon, 14, tint);
  img.tint = fw::widget_color(tint);
  // Disabled rows get the tint at half strength, since this hand-painted image is drawn outside
  // the row's own dimming.
  if (!enabled) img.tint = fw::to_im_u32(fw::scaled(tint, 0.5f));
  const float line_h = ImGui::GetTextLineHeight();
  fw::draw_image(dl, img, {pos.x, pos.y + (line_h - img.size.y) * 0.5f});
  return open;
}

}  // namespace

bool submenu_row(std::string_view icon, std::string_view text, bool enabled) {
  return icon_submenu(icon, text, enabled, fw::current_palette().text_muted, std::nullopt);
}

bool elevation_row(std::string_view text, bool enabled) {
  const fw::Palette& p = fw::current_palette();
  return icon_submenu("mountain", text, enabled, p.text_muted, p.text);
}

void close_menu() {
  ImGui::CloseCurrentPopup();
}

bool command_row(const Command& c, const CommandState& state) {
  const bool enabled = c.enabled(state);
  const MenuRowHover hover{c.hover.now(), c.disabled_hover.now()};
  // A command that has a check rule gets a ticked row; one without gets a plain row.
  const bool clicked = c.checked
                           ? menu_check_row(c.icon, c.label.now(), c.checked(state), enabled, hover)
                           : menu_row(c.icon, c.label.now(), enabled, hover);
  // Closing is skipped for commands that keep the menu open, but the click is still reported to
  // the caller.
  if (clicked && !c.keeps_menu_open) close_menu();
  return clicked;
}

bool command_row(CommandId key, const CommandState& state) {
  return command_row(command(key), state);
}

bool command_selectable(CommandId key, std::string_view name, const CommandState& state) {
  const Command& c = command(key);
  const std::string label(name);
  const bool enabled = c.enabled(state);
  ImGui::BeginDisabled(!enabled);
  // Selectable comes first in the condition, so the line is drawn even when the command is
  // disabled.
  const bool clicked = ImGui::Selectable(label.c_str(), command_checked(key, state)) && enabled;
  ImGui::EndDisabled();
  if (clicked) close_menu();
  return clicked;
}

std::optional<CommandRequest> menu_items(std::span<const MenuItem> items,
                                         const CommandState& state) {
  std::optional<CommandRequest> asked;
  for (const MenuItem& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::Row:
        if (command_row(item.command, state)) asked = item.command;
        break;
      case MenuItem::Kind::Own:
        // An Own item carries its row itself instead of a table id, and the request hands back
        // that same pointer, so the item must outlive the request.
        if (command_row(item.own->row, state)) asked = command_request::Own{item.own};
        break;
      case MenuItem::Kind::Separator:
        ImGui::Separator();
        break;
      case MenuItem::Kind::Submenu:
        if (submenu_row(item.submenu->icon, item.submenu->label.now())) {
          // Recursion handles submenus at any depth, and an inner click replaces the request only
          // when there is one.
          if (const auto inner = menu_items(item.submenu->items, state)) asked = inner;
          ImGui::EndMenu();
        }
        break;
    }
  }
  return asked;
}

}  // namespace vexo
