#pragma once
// The automatic layout save at the end of every frame, paced by the frame's clock and pointer.

#include <vector>

#include "session/shell/app_state.h"

namespace vexo {

// The last step of every frame while a session is loaded: writes the automatic file when the
// captured layout's compact text differs from the last written one. `save` and `last_bytes`
// are the state's own save records, `status` its status line.
void autosave_layout(const AppState& state, LayoutSaveState& save, std::vector<char>& last_bytes,
                     StatusLine& status);
// The same once more when the program is told to quit, without the pacing of drags and
// retries: a change held back for a later frame would otherwise be lost.
void autosave_layout_before_close(const AppState& state, LayoutSaveState& save,
                                  std::vector<char>& last_bytes, StatusLine& status);

}  // namespace vexo
