// The engine-speed estimator: a floating window of its own, opened from the Channels menu and
// the command palette, with no pane and no Windows-menu row.

#include "session/layout/window_kinds.h"

namespace vexo {

WindowKind engine_speed_window_kind() {
  WindowKind k;
  k.id = kPaneEngineSpeed;
  return k;
}

}  // namespace vexo
