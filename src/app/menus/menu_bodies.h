#pragma once
// The bodies of the six menus of the menu bar and of their submenus. Each is called every
// frame while its popup is open and draws its rows from the command table; the command a
// row asks for is handed back, and the menu bar has it carried out before the menu ends: at
// most one command a frame.

#include <optional>

#include "data/engine_speed_config.h"
#include "session/commands/command_request.h"
#include "session/commands/command_table.h"
#include "session/view/window_kind.h"

namespace vexo {

using MenuAsk = std::optional<CommandRequest>;

MenuAsk file_menu(const CommandState& state);
MenuAsk session_menu(const CommandState& state);
// `analyseur` takes the engine-speed estimate's cylinder count, edited in place.
MenuAsk channels_menu(const CommandState& state, AnalyseurConfig& analyseur);
MenuAsk engine_speed_menu(const CommandState& state, AnalyseurConfig& analyseur);
// The source clicked, if any; the menu is then closed.
MenuAsk elevation_source_menu(const CommandState& state);
// The rows every kind of window contributes, in the order of the kinds.
MenuAsk windows_menu(const WindowKinds& kinds, const CommandState& state);
// The interface scale's rows edit `settings` in place.
MenuAsk display_menu(const CommandState& state, fw::Settings& settings);
MenuAsk theme_menu(const CommandState& state);
MenuAsk language_menu(const CommandState& state);
MenuAsk interface_scale_menu(fw::Settings& settings);
MenuAsk help_menu(const CommandState& state);

}  // namespace vexo
