#pragma once
// The channel-alias and channel-glossary windows, each while its flag is set, with what
// the frame does after an alias edit (the alias channels made again, curves rebound, laps).

#include "session/shell/app_state.h"

namespace vexo {

void alias_window_step(AppState& state);
void glossary_window_step(AppState& state);

}  // namespace vexo
