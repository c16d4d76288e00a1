#pragma once
// What the circuits window's buttons ask for, and how the frame carries it out: apply,
// delete or save library circuits and arm or clear the session's split lines.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "session/analysis/analysis_settings.h"
#include "session/loading/loaded_session.h"
#include "session/status/status_line.h"
#include "session/view/view_state.h"

namespace vexo {

// The requests of one drawing of the window; a fresh set each frame.
struct CircuitsRequests {
  std::optional<std::size_t> apply_request;
  std::optional<std::size_t> delete_request;
  bool save_request = false;
  bool add_split_request = false;
  bool clear_splits_request = false;
};

// Opens the window; a blank name field takes the session's track name.
void open_circuits_window(const LoadedSession& loaded, bool& window_open,
                          std::string& circuit_name);

// Delete, save, add split, clear splits, in this order. The apply request is left to the
// caller, before these: it installs the circuit across the whole state.
void perform_circuits_requests(LoadedSession& loaded, std::string_view circuit_name,
                               AnalysisSettings& analysis, ViewState& view, StatusLine& status,
                               const CircuitsRequests& requests);

// Saves the session's finish line, split lines and georeference under the name field's
// trimmed text, with a zone around the session's valid GPS fixes. A blank name does nothing.
void save_current_circuit(const LoadedSession& loaded, std::string_view circuit_name,
                          AnalysisSettings& analysis, StatusLine& status);

// The library circuit at `index`: its finish line and its splits, then the laps again; on a
// session with track coordinates its georeference comes first, asked of the channel step,
// which cuts the laps on the placed track.
void apply_circuit(LoadedSession& loaded, Comparison& compare, const ViewState& view,
                   StatusLine& status, AnalysisSettings& analysis, std::size_t index);

}  // namespace vexo
