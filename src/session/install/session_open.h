#pragma once
// Opening a file as the session without holding the frame: the file is read on a worker,
// each frame polls the read, and the frame that finds it done installs the session.

#include <filesystem>
#include <functional>
#include <stop_token>

#include "session/loading/session_file_read.h"
#include "session/shell/app_state.h"

namespace vexo {

// Reads a file; a stop requested through the token asks it to end early.
using SessionFileReader =
    std::function<Result<SessionFile>(const std::filesystem::path&, std::stop_token)>;

// Starts reading `path` with `read_session_file`, replacing an open still under way (it is
// asked to stop, and its result will be dropped). Success installs the session and remembers the
// path, on the frame that finds the read done; failure leaves the reader's text, after the file's
// name, in `error_text` and changes nothing else.
void open_path(SessionOpens& opens, const std::vector<AliasConfig>& aliases,
               std::filesystem::path path);
// The same with another reader (one that waits, to see the frame go on meanwhile).
void open_path_reading(SessionOpens& opens, const std::vector<AliasConfig>& aliases,
                       std::filesystem::path path, SessionFileReader read);

// Each frame, never blocking: installs a finished read or shows its error (a cancelled read
// says nothing), and forgets the replaced reads that have ended. True while a file is still being
// read.
bool poll_session_open(AppState& state);

}  // namespace vexo
