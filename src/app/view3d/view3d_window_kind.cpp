// The 3D view and the 3D environment: their Windows-menu rows, dimmed until their windows
// are built; no pane yet.

#include "session/view/window_kinds.h"

namespace vexo {

WindowKind view3d_window_kind() {
  WindowKind k;
  k.id = kPaneView3d;
  k.presets = preset_bit(LayoutPreset::VideoGraphs);
  k.menu = view3d_menu_items();
  return k;
}

}  // namespace vexo
