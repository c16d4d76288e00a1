#pragma once
// A tree's stored tile rectangles as ImGui's, and back.

#include <imgui.h>
#include <imgui_internal.h>

#include "VexoFramework/tiling/tile_tree.h"

namespace vexo::fw {

inline ImRect im_rect(const TileRect& r) {
  return ImRect(r.min_x, r.min_y, r.max_x, r.max_y);
}
inline TileRect tile_rect(const ImRect& r) {
  return TileRect{r.Min.x, r.Min.y, r.Max.x, r.Max.y};
}

}  // namespace vexo::fw
