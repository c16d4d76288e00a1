// The MapTiler key window: a floating window of its own, opened by the 3D view's key button,
// with no pane and no Windows-menu row.

#include "session/layout/window_kinds.h"

namespace vexo {

WindowKind maptiler_key_window_kind() {
  WindowKind k;
  k.id = kPaneMapKey;
  return k;
}

}  // namespace vexo
