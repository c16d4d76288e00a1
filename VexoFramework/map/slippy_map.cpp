#include "VexoFramework/map/slippy_map.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "VexoFramework/context.h"
#include "VexoFramework/map/map_store.h"
#include "VexoFramework/map/tile_cover.h"
#include "VexoFramework/theme.h"

namespace vexo::fw {

namespace {

// Zoom levels per wheel notch and per double click.
constexpr double kWheelZoomStep = 0.5;
constexpr double kDoubleClickZoomStep = 1.0;
// How far up the pyramid a missing tile looks for a stand-in already in memory.
constexpr int kStandInLevels = 6;

struct ZoomRange {
  double lo = kMapMinZoom;
  double hi = kMapMaxZoom;
  double clamp(double z) const { return std::isfinite(z) ? std::clamp(z, lo, hi) : lo; }
};

ZoomRange zoom_range(const MapTiles* tiles) {
  ZoomRange r;
  if (tiles) r.hi = std::clamp(static_cast<double>(tiles->max_zoom()), r.lo, kMapMaxZoom);
  return r;
}

bool finite(const MercatorPoint& m) {
  return std::isfinite(m.x) && std::isfinite(m.y);
}

// The view's centre on the world square: the remembered one, else the reference, else the
// middle of the world for positions that are not numbers.
MercatorPoint center_of(const MapMemory& memory, const std::array<double, 2>& reference) {
  if (memory.center) {
    const MercatorPoint m = mercator_of(*memory.center);
    if (finite(m)) return m;
  }
  const MercatorPoint r = mercator_of(reference);
  return finite(r) ? r : MercatorPoint{0.5, 0.5};
}

// The gesture under way on one map, kept in its window's storage between frames.
struct GestureKeys {
  ImGuiID dragging;  // this press has moved past the drag threshold
  ImGuiID doubled;   // this press is the second of a double click
};

GestureKeys gesture_keys(ImGuiID id) {
  return {ImHashStr("##map-dragging", 0, id), ImHashStr("##map-doubled", 0, id)};
}

// The view after this frame's gestures on the map item just submitted.
struct View {
  MercatorPoint center;
  double zoom = 0.0;
  bool moved = false;  // by the user, this frame
};

void zoom_about(View& v, const ZoomRange& range, double zoom, const ImVec2& pointer,
                const ImVec2& mid) {
  const double z = range.clamp(zoom);
  if (z == v.zoom) return;
  // The point under the pointer keeps its place on screen.
  const double before = world_pixels(v.zoom);
  const double after = world_pixels(z);
  v.center.x += (pointer.x - mid.x) * (1.0 / before - 1.0 / after);
  v.center.y += (pointer.y - mid.y) * (1.0 / before - 1.0 / after);
  v.zoom = z;
  v.moved = true;
}

View run_gestures(const ImRect& rect, View v, const ZoomRange& range, bool hovered, bool released,
                  MapResponse& response) {
  const ImGuiIO& io = ImGui::GetIO();
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const GestureKeys keys = gesture_keys(ImGui::GetItemID());
  const ImVec2 mid = rect.GetCenter();
  const bool pointer_valid = ImGui::IsMousePosValid();

  if (ImGui::IsItemActivated()) {
    storage->SetBool(keys.dragging, false);
    storage->SetBool(keys.doubled, ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left));
  }
  if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
    // The first frame past the threshold moves by the whole drag so far, later ones by the
    // frame's motion: the point grabbed stays under the pointer.
    const bool started = storage->GetBool(keys.dragging);
    const ImVec2 d = started ? io.MouseDelta : ImGui::GetMouseDragDelta(ImGuiMouseButton_Left);
    storage->SetBool(keys.dragging, true);
    if (d.x != 0.0f || d.y != 0.0f) {
      const double px = world_pixels(v.zoom);
      v.center.x -= d.x / px;
      v.center.y -= d.y / px;
      v.moved = true;
    }
    response.dragged = true;
  }
  if (hovered && pointer_valid) {
    ImGui::SetItemUsingMouseWheel();
    if (io.MouseWheel != 0.0f) {
      zoom_about(v, range, v.zoom + io.MouseWheel * kWheelZoomStep, io.MousePos, mid);
    }
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
      zoom_about(v, range, v.zoom + kDoubleClickZoomStep, io.MousePos, mid);
    }
  }
  // A release ends a click only when the press neither dragged nor zoomed.
  response.clicked =
      released && !storage->GetBool(keys.dragging) && !storage->GetBool(keys.doubled);

  if (v.moved) {
    // Round the world east and west; no further than the poles' edges north and south.
    v.center.x -= std::floor(v.center.x);
    v.center.y = std::clamp(v.center.y, 0.0, 1.0);
  }
  return v;
}

void draw_tiles(ImDrawList& painter, MapTiles& tiles, const MapProjection& projection) {
  FrameworkContext& ctx = context();
  MapStore& store = map_store(ctx);
  if (!store.textures) return;
  MapTextureCache& cache = *store.textures;
  const int frame = ImGui::GetFrameCount();
  const int level = tile_level(projection.zoom(), tiles.max_zoom());
  cover_tiles(projection, level, store.cover);
  for (const TilePlacement& t : store.cover) {
    if (const auto image = tiles.tile(t.index)) {
      if (const ImTextureID tex = cache.texture(*image, frame)) {
        painter.AddImage(tex, t.min, t.max);
        continue;
      }
    }
    for (int k = 1; k <= std::min(kStandInLevels, level); ++k) {
      const TileStandIn s = ancestor_of(t.index, k);
      const auto image = tiles.cached(s.index);
      if (!image) continue;
      if (const ImTextureID tex = cache.texture(*image, frame)) {
        painter.AddImage(tex, t.min, t.max, s.uv0, s.uv1);
        break;
      }
    }
  }
}

// The tile service's credit, small, in the bottom right corner on a light veil.
void draw_attribution(ImDrawList& painter, std::string_view text, const ImRect& rect) {
  if (text.empty()) return;
  ImFont* f = font(TextStyle::Small);
  const float size = f->FontSize;
  const char* end = text.data() + text.size();
  const ImVec2 extent = f->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), end);
  const ImVec2 pad = pt(4.0f, 1.0f);
  const ImVec2 min(rect.Max.x - extent.x - 2.0f * pad.x, rect.Max.y - extent.y - 2.0f * pad.y);
  painter.AddRectFilled(min, rect.Max, IM_COL32(255, 255, 255, 176));
  painter.AddText(f, size, ImVec2(min.x + pad.x, min.y + pad.y), IM_COL32(34, 34, 34, 255),
                  text.data(), end);
}

}  // namespace

MapProjection::MapProjection(const ImRect& rect, const std::array<double, 2>& center, double zoom)
    : rect_(rect), center_(mercator_of(center)), zoom_(zoom), world_px_(world_pixels(zoom)) {}

ImVec2 MapProjection::project(const std::array<double, 2>& lon_lat) const {
  return project_mercator(mercator_of(lon_lat));
}

std::array<double, 2> MapProjection::unproject(const ImVec2& p) const {
  const ImVec2 c = rect_.GetCenter();
  return lon_lat_of({center_.x + (p.x - c.x) / world_px_, center_.y + (p.y - c.y) / world_px_});
}

ImVec2 MapProjection::project_mercator(const MercatorPoint& m) const {
  const ImVec2 c = rect_.GetCenter();
  return ImVec2(static_cast<float>(c.x + (m.x - center_.x) * world_px_),
                static_cast<float>(c.y + (m.y - center_.y) * world_px_));
}

MapResponse slippy_map(const char* id, MapTiles* tiles, MapMemory& memory,
                       const std::array<double, 2>& reference, const MapOverlayDraw& overlay) {
  MapResponse r;
  if (ImGui::GetCurrentWindow()->SkipItems) return r;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImVec2 size = ImGui::GetContentRegionAvail();
  size.x = std::max(size.x, 1.0f);
  size.y = std::max(size.y, 1.0f);
  const bool released = ImGui::InvisibleButton(id, size);
  r.rect = ImRect(at, ImVec2(at.x + size.x, at.y + size.y));
  r.hovered = ImGui::IsItemHovered();

  const ZoomRange range = zoom_range(tiles);
  View view{center_of(memory, reference), range.clamp(memory.zoom)};
  view = run_gestures(r.rect, view, range, r.hovered, released, r);
  memory.zoom = view.zoom;
  if (view.moved) memory.center = lon_lat_of(view.center);
  if (r.hovered && ImGui::IsMousePosValid()) r.pointer = ImGui::GetIO().MousePos;

  const MapProjection projection(r.rect, lon_lat_of(view.center), view.zoom);
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.PushClipRect(r.rect.Min, r.rect.Max, true);
  if (tiles) {
    draw_tiles(painter, *tiles, projection);
    draw_attribution(painter, tiles->attribution(), r.rect);
  }
  if (overlay) overlay(painter, r, projection);
  painter.PopClipRect();
  return r;
}

}  // namespace vexo::fw
