#pragma once
// The close-session confirmation: what will go, the option to reset the layout as well, what
// stays, and the Close / Cancel buttons. The frame step draws it while
// `close_session_dialog.open` is set and carries out the answer after the window.

#include <cstddef>
#include <string>
#include <string_view>

#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/media/attached_media.h"
#include "session/shell/dialog_states.h"
#include "session/status/status_line.h"

namespace vexo {

// What the body announces, captured by the step for the frame.
struct CloseSessionView {
  std::string name;                // the session file's name; empty without a session
  std::size_t compared_files = 0;  // comparison files that will be removed
  bool video_attached = false;
};

// One-frame answers of the buttons, both false at the start of the frame.
struct CloseDialogRequests {
  bool close = false;
  bool cancel = false;
};

// The last component of a source path text, either slash separating; the whole text when
// it names no component.
std::string session_file_name(std::string_view source);

void close_session_dialog(const CloseSessionView& view, bool& reset_layout,
                          CloseDialogRequests& requests);
void close_dialog_buttons(CloseDialogRequests& requests);

// The window while `dialog.open`. Close → the flag cleared and true, for the frame to call
// `close_session` with `dialog.reset_layout` and show `session_closed_note`; Cancel or the
// title bar's close control → the flag cleared.
[[nodiscard]] bool show_close_session_window(CloseSessionState& dialog, const LoadedSession& loaded,
                                             const Comparison& compare, const AttachedMedia& media);

// "Séance fermée." as an information.
StatusNote session_closed_note();

}  // namespace vexo
