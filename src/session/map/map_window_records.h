#pragma once
// The GPS map's kind without its drawing: its pane, its place and its layout records.

#include "session/view/window_kind.h"

namespace vexo {

WindowKind map_window_records();

}  // namespace vexo
