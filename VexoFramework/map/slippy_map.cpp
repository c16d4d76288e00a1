#include "VexoFramework/map/slippy_map.h"

#include <imgui_internal.h>

namespace vexo::fw {

MapProjection::MapProjection(const ImRect& rect, const std::array<double, 2>& center, double zoom)
    : rect_(rect), center_(mercator_of(center)), zoom_(zoom), world_px_(world_pixels(zoom)) {}

ImVec2 MapProjection::project(const std::array<double, 2>& lon_lat) const {
  return project_mercator(mercator_of(lon_lat));
}

std::array<double, 2> MapProjection::unproject(const ImVec2& p) const { return {0.0, 0.0}; }

ImVec2 MapProjection::project_mercator(const MercatorPoint& m) const {
  const ImVec2 c = rect_.GetCenter();
  return ImVec2(static_cast<float>(c.x + (m.x - center_.x) * world_px_),
                static_cast<float>(c.y + (m.y - center_.y) * world_px_));
}

MapResponse slippy_map(const char* id, MapTiles* tiles, MapMemory& memory,
                       const std::array<double, 2>& reference, const MapOverlayDraw& overlay) {
  MapResponse r;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImVec2 size = ImGui::GetContentRegionAvail();
  size.x = std::max(size.x, 1.0f);
  size.y = std::max(size.y, 1.0f);
  ImGui::InvisibleButton(id, size);
  r.rect = ImRect(at, ImVec2(at.x + size.x, at.y + size.y));
  r.hovered = ImGui::IsItemHovered();
  const MapProjection projection(r.rect, memory.center_or(reference), memory.zoom);
  if (overlay) overlay(*ImGui::GetWindowDrawList(), r, projection);
  return r;
}

}  // namespace vexo::fw
