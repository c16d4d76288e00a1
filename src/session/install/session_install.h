#pragma once
// Getting a session in and out: every way of loading data ends in `open_path` (session_open.h)
// or `install_session`, which rebuild what derives from the session in a fixed order (aliases
// before the layout, derived channels before the laps, laps before the circuit).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/install/session_open.h"
#include "session/loading/session_file_read.h"
#include "session/shell/app_state.h"

namespace vexo {

// An exception while reading or installing (memory running out, a reader's fault) becomes
// the status line's error, and the previous session stays as it was; false then.
bool install_session(AppState& state, Dataset dataset, std::optional<V3dHeaderExtras> extras);
// The same with a data set that may have been prepared on a worker: the install then does
// nothing that grows with the samples, unless the aliases changed since the preparation.
bool install_session_file(AppState& state, SessionFile file);
void close_session(AppState& state, bool reset_layout);

}  // namespace vexo
