#pragma once
// The lap-split settings window and the confirmation of the cuts marked in split mode, each
// while its flag is set, with what they report: preferences, recomputation, zoom, cuts.

#include <span>

#include "session/shell/app_state.h"

namespace vexo {

void show_lap_split_windows(AppState& state);

// The confirmation's content: the count, one line per pending cut, then the buttons, which
// set `confirm` or `cancel` when clicked.
void split_confirm_body(std::span<const double> pending_cuts, bool& confirm, bool& cancel);
void split_confirm_buttons(bool& confirm, bool& cancel);

}  // namespace vexo
