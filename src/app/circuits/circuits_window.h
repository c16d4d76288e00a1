#pragma once
// The circuits window: apply, delete or save circuits of the library, and add or clear the
// split lines of the running session.

#include <cstddef>
#include <string>

#include "data/circuit_library.h"
#include "session/shell/app_state.h"

namespace vexo {

// Draws the window while its open flag is set, then carries out what was asked in it.
void circuits_window(AppState& state);

// The list row of a circuit: its name, split count and what else it holds.
std::string circuit_row_text(const Circuit& circuit);

}  // namespace vexo
