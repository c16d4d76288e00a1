#pragma once
// The circuits window: apply, delete or save circuits of the library, and add or clear the
// split lines of the running session.

#include <cstddef>
#include <optional>

#include "data/circuit_library.h"
#include "session/circuits/circuits_actions.h"

namespace vexo {

// Draws the window while its open flag is set (the name field edited in place, the flag
// cleared by the title bar's control) and hands back what was asked in it, for the frame to
// carry out: the apply request, then `perform_circuits_requests`. None while it is closed.
[[nodiscard]] std::optional<CircuitsRequests> show_circuits_window(DialogStates& dialogs,
                                                                   const Library& library,
                                                                   const LoadedSession& loaded,
                                                                   const ViewState& view);

}  // namespace vexo
