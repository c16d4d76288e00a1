#pragma once
// The menus as lists of the table's commands: a command's row, a separator, or a submenu row
// with a list of its own, or a window kind's own command. The shell draws them in order
// (app/menus/menu_rows.h); the window kinds contribute their Windows-menu rows the same way.

#include <cstdint>
#include <span>

#include "session/commands/command_table.h"
#include "session/commands/own_command.h"

namespace vexo {

struct Submenu;

struct MenuItem {
  enum class Kind : std::uint8_t { Row, Separator, Submenu, Own };
  Kind kind = Kind::Row;
  CommandId command{};               // a row's
  const Submenu* submenu = nullptr;  // a submenu row's
  const OwnCommand* own = nullptr;   // a kind's own row's
};

// Always enabled: its rows carry their own rules.
struct Submenu {
  const char* icon;
  CommandText label;
  std::span<const MenuItem> items;
};

constexpr MenuItem menu_row_of(CommandId command) {
  return MenuItem{.kind = MenuItem::Kind::Row, .command = command};
}
// A window kind's own command; the palette lists it too.
constexpr MenuItem menu_own_row(const OwnCommand& command) {
  return MenuItem{.kind = MenuItem::Kind::Own, .own = &command};
}
inline constexpr MenuItem kMenuSeparator{.kind = MenuItem::Kind::Separator};
constexpr MenuItem menu_submenu(const Submenu& submenu) {
  return MenuItem{.kind = MenuItem::Kind::Submenu, .submenu = &submenu};
}

std::span<const MenuItem> file_menu_items();
std::span<const MenuItem> session_menu_items();
std::span<const MenuItem> help_menu_items();

// The Windows menu's rows of each kind of window, in the menu's order.
std::span<const MenuItem> plot_window_menu_items();
std::span<const MenuItem> map_window_menu_items();
std::span<const MenuItem> view3d_menu_items();
std::span<const MenuItem> video_view_menu_items();

}  // namespace vexo
