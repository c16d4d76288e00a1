#pragma once
// The lap-split settings window and the confirmation of the cuts marked in split mode, each
// while its flag is set, with what they report: preferences, recomputation, zoom, cuts.

#include <span>

#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/status/status_line.h"
#include "session/view/view_state.h"

namespace vexo {

// The settings window while `open` (cleared by its close button), then what it asked for:
// the gate drawing, the lap edits, a cut or a recomputation, the zoom. True when the
// standing-start settings changed, for the caller to store the preferences.
[[nodiscard]] bool show_lap_split_window(bool& open, LoadedSession& loaded, Comparison& compare,
                                         ViewState& view, LapConfig& config, StatusLine& status);

// While split mode asks for it: the confirmation of the pending cuts, then the cuts made.
void split_confirm_step(LoadedSession& loaded, Comparison& compare, ViewState& view,
                        LapConfig& config, StatusLine& status);

// The confirmation's content: the count, one line per pending cut, then the buttons, which
// set `confirm` or `cancel` when clicked.
void split_confirm_body(std::span<const double> pending_cuts, bool& confirm, bool& cancel);
void split_confirm_buttons(bool& confirm, bool& cancel);

}  // namespace vexo
