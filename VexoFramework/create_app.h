#pragma once
// The least application shell: installs the framework with the launch settings and calls a
// per-frame function after the theme step. The program's own shell replaces it.

#include <functional>

#include "VexoFramework/launch.h"

namespace vexo::fw {

using FrameFunction = std::function<void(FrameworkContext& ctx, Settings& settings)>;

AppCreator create_app(FrameFunction frame);

}  // namespace vexo::fw
