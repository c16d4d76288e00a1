#pragma once
// The program's application object: created once the native window exists, it installs the
// framework with the launch settings, builds the state and runs one frame per update.

#include <functional>

#include "VexoFramework/launch.h"

namespace vexo {

// `prepare` runs once on the new state before the first frame (tests set windows up there).
fw::AppCreator create_vexo_app(std::function<void(struct AppState&)> prepare = {});

// The entry point's work: preferences, launch options and the event loop. Returns the
// process status.
int app_main(int argc, char** argv);

}  // namespace vexo
