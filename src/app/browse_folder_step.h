#pragma once
// The folder browser of the frame: the recordings of one folder with their details, a
// double click opening one as the session.

#include "app/app_state.h"

namespace vexo {

// The File menu's and the palette's command: shows the window, and asks for a folder at
// once when none was ever chosen.
void open_folder_browser(AppState& state);

// Each frame; draws nothing while the window is closed.
void browse_folder_step(AppState& state);

}  // namespace vexo
