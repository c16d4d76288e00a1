#pragma once
// The automatic alignment of one ticked selection onto the first one, from the channels the
// time windows of the active tab display.

#include <cstddef>

#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/status/status_line.h"
#include "session/view/view_state.h"

namespace vexo {

// Sets entry `p`'s time offset, or leaves the reason in the status line.
void run_alignment_request(Comparison& compare, StatusLine& status, const LoadedSession& loaded,
                           const ViewState& view, std::size_t p);

}  // namespace vexo
