#pragma once
// Our slippy map on ImGui: Web-Mercator tiles under an overlay, panned by dragging and zoomed
// about the pointer. The tiles come from a `MapTiles` source; while a tile loads, a coarser
// one already in memory is drawn in its place.

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "VexoFramework/map_memory.h"
#include "VexoFramework/web_mercator.h"

namespace vexo::fw {

// A decoded tile lent for the frame: straight-alpha RGBA rows. `serial` is unique per image.
struct MapTileImage {
  int width = 0;
  int height = 0;
  const std::uint8_t* rgba = nullptr;
  std::uint64_t serial = 0;
};

class MapTiles {
 public:
  virtual ~MapTiles() = default;
  // The tile when it is ready; otherwise none, and the source fetches it.
  virtual std::optional<MapTileImage> tile(const TileIndex& index) = 0;
  // The tile only when it is ready, fetching nothing (the coarser stand-ins).
  virtual std::optional<MapTileImage> cached(const TileIndex& index) = 0;
  virtual int max_zoom() const = 0;
  virtual std::string_view attribution() const = 0;
};

// The view of one frame: [lon, lat] to screen points and back.
class MapProjection {
 public:
  MapProjection(const ImRect& rect, const std::array<double, 2>& center, double zoom);
  ImVec2 project(const std::array<double, 2>& lon_lat) const;
  std::array<double, 2> unproject(const ImVec2& p) const;
  // Bulk projection of precomputed Mercator points: screen = origin + m · world_pixels.
  ImVec2 project_mercator(const MercatorPoint& m) const;
  const ImRect& rect() const { return rect_; }
  double zoom() const { return zoom_; }
  double world_px() const { return world_px_; }
  MercatorPoint center_mercator() const { return center_; }

 private:
  ImRect rect_;
  MercatorPoint center_;
  double zoom_ = 0.0;
  double world_px_ = 0.0;
};

struct MapResponse {
  ImRect rect;
  bool hovered = false;
  bool clicked = false;           // a primary click that was not a drag, this frame
  bool dragged = false;           // the view is being panned by a drag, this frame
  std::optional<ImVec2> pointer;  // the interaction position while over the map
};

using MapOverlayDraw = std::function<void(ImDrawList& painter, const MapResponse& response,
                                          const MapProjection& projection)>;

// Fills the remaining content area of the current window. `reference` is the position the
// view centres on while `memory` has no centre of its own; `tiles` may be null (no
// background). The overlay runs after the tiles are drawn.
MapResponse slippy_map(const char* id, MapTiles* tiles, MapMemory& memory,
                       const std::array<double, 2>& reference, const MapOverlayDraw& overlay);

}  // namespace vexo::fw
