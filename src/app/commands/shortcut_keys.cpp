#include "app/commands/shortcut_keys.h"

#include "VexoFramework/zoom.h"

namespace vexo {

std::optional<CommandId> shortcut_command() {
  // The framework reads the zoom keys (Ctrl/Cmd + 0, Plus, Equals, Minus) in their order.
  switch (fw::consume_zoom_shortcut()) {
    case fw::ZoomShortcut::ZoomIn:
      return CommandId::ZoomIn;
    case fw::ZoomShortcut::ZoomOut:
      return CommandId::ZoomOut;
    case fw::ZoomShortcut::Reset:
      return CommandId::ZoomReset;
    case fw::ZoomShortcut::None:
      break;
  }
  return std::nullopt;
}

}  // namespace vexo
