#pragma once
// What only the interface keeps between frames: the framework's own widget states and the
// native dialogs. Session logic never reads it; `AppState` holds it by a pointer to a type
// it only declares, so that its header needs nothing of the framework. It names no feature
// folder: the features and the shell above them both read it.

#include <memory>

#include "VexoFramework/about.h"
#include "VexoFramework/platform/file_dialogs.h"
#include "VexoFramework/widgets/command_palette.h"
#include "app/ui/kept_texture.h"

namespace vexo {

struct UiState {
  fw::CommandPaletteState command_palette;
  fw::AboutLogo about_logo;
  // Native dialogs (the real ones in the program, scripted ones in tests).
  std::unique_ptr<fw::FileDialogs> file_dialogs;
  // The engine-speed estimator's rainfall picture.
  KeptTexture engine_rainfall;
};

}  // namespace vexo
