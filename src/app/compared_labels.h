#pragma once
#include <vector>

#include "app/app_state.h"
#include "plot_window/compared_trace.h"

namespace vexo {

// One label per ticked comparison entry, in entry order; empty outside compare mode. The
// data sets are lent for the frame.
std::vector<ComparedEntryLabel> compared_entry_labels(const AppState& state);

}  // namespace vexo
