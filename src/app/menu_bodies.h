#pragma once
// The bodies of the six menus of the menu bar and of their submenus. Each is called every
// frame while its popup is open, draws its rows and runs at most one command, at once.

#include "app/app_state.h"

namespace vexo {

void file_menu(AppState& state, bool session_loaded);
void session_menu(AppState& state, bool session_loaded);
void channels_menu(AppState& state, bool session_loaded, bool has_position);
void engine_speed_menu(AppState& state);
void elevation_source_menu(AppState& state);
void windows_menu(AppState& state, bool session_loaded);
void instruments_menu(AppState& state, bool session_loaded);
// The Windows menu's rows of each kind of window, in the menu's order.
void plot_windows_menu(AppState& state, bool session_loaded);
void map_windows_menu(AppState& state, bool session_loaded);
void view3d_menu(AppState& state, bool session_loaded);
void video_view_menu(AppState& state, bool session_loaded);
void display_menu(AppState& state, bool session_loaded);
void theme_menu(AppState& state);
void language_menu(AppState& state);
void interface_scale_menu(AppState& state);
void help_menu(AppState& state);

// The Session menu's comparison command and the mode selector's switch: the joined-laps view
// exists only in the Raw view, so entering Compare drops it and the curves follow.
void set_compare_mode(AppState& state, bool compare);

}  // namespace vexo
