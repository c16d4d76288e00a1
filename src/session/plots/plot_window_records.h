#pragma once
// The plot windows' kind without its drawing: their panes, places and layout records.

#include "session/view/window_kind.h"

namespace vexo {

WindowKind plot_window_records();

}  // namespace vexo
