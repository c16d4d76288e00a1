#pragma once
// The program's application object: created once the native window exists, it installs the
// framework with the launch settings, builds the state and runs one frame per update.

#include "VexoFramework/launch.h"

namespace vexo {

fw::AppCreator create_vexo_app();

// The entry point's work: preferences, launch options and the event loop. Returns the
// process status.
int app_main(int argc, char** argv);

}  // namespace vexo
