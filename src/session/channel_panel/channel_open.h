#pragma once
// A channel opened in a new time window of its own (the channel list's double click, the
// command palette's channel entries).

#include <cstddef>

#include "session/loading/loaded_session.h"
#include "session/view/view_state.h"

namespace vexo {

// Adds a `Time` window "<channel> — #<n>" to the active tab showing that one channel in the
// first curve colour, on a fixed vertical range fitted to its displayed values, and numbers
// it from `next_window_id`. Nothing without a session or for an index outside the table.
void open_channel_in_time_window(const LoadedSession& loaded, ViewState& view, std::size_t channel);

}  // namespace vexo
