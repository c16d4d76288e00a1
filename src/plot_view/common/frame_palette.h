#pragma once
// The palette a view draws with: the one the frame's context names, so that every window of a
// frame draws with the same one. A context made without one (a test's) gives the palette in
// use.

#include "VexoFramework/palette.h"
#include "plot_model/common/frame_context.h"

namespace vexo {

inline const fw::Palette& frame_palette(const FrameContext& ctx) {
  return ctx.palette ? *ctx.palette : fw::current_palette();
}

}  // namespace vexo
