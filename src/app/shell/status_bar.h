#pragma once
#include <string>

#include "session/loading/loaded_session.h"
#include "session/loading/session_file_read.h"
#include "session/status/status_line.h"
#include "session/view/view_state.h"

namespace vexo {

// What the status bar's row asked for in one frame.
struct StatusBarRequests {
  bool dismiss_note = false;       // the notice was clicked
  bool store_prefs = false;        // the zoom control changed the scale in `settings`
  bool forget_vbo_offset = false;  // the remembered VBOX offset the notice tells of
};

// The status bar's row: split-mode toolbar, reference-time hint, the session summary, the
// file being opened, the error and the notice (a click dismisses the notice; one that tells of
// a remembered VBOX offset has a button to forget it), the version and the zoom control,
// which edits the interface scale in place.
StatusBarRequests status_bar_body(const LoadedSession& loaded, const ViewState& view,
                                  const SessionOpens& opening, const StatusLine& status,
                                  fw::Settings& settings);

// The information shown for a session: the largest value count of any channel (the time
// base's length without channels).
std::size_t session_sample_count(const Dataset& ds);

// "· {} échantillons · {} canaux" / "· {} samples · {} channels", each noun in the singular
// for a count of one (also zero in French).
std::string session_summary_text(std::size_t samples, std::size_t channels);

}  // namespace vexo
