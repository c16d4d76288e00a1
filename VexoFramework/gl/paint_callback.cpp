#include "VexoFramework/gl/paint_callback.h"

// Stub for the parallel work: replaced by the draw callback.
namespace vexo::fw {

void add_paint_callback(ImDrawList&, ImVec2, ImVec2, std::function<void()>) {}

}  // namespace vexo::fw
