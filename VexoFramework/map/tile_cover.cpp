/*
 * Works out which map tiles fill a rectangle and where each lands on screen. The level chosen from
 * the zoom fixes the grid, the covering walks the grid cells under the rectangle and sorts them,
 * and a tile that is not ready can be replaced by part of an ancestor. Nothing is kept between
 * calls except the capacity of the caller's list.
 */
#include "VexoFramework/map/tile_cover.h"

#include <algorithm>
#include <cmath>

namespace vexo::fw {

namespace {

// Far more than a screen holds at the smallest tile size; bounds the work for a rectangle
// of absurd size.
constexpr std::int64_t kMostTilesAcross = 64;

}  // namespace

// A half rounds up, so zoom 16.5 draws level 17 if the source reaches that far.
int tile_level(double zoom, int max_zoom) {
  const int top = std::clamp(max_zoom, 0, 30);
  if (!std::isfinite(zoom)) return std::min(top, static_cast<int>(kMapMinZoom));
  return static_cast<int>(std::clamp(std::round(zoom), 0.0, static_cast<double>(top)));
}

void cover_tiles(const MapProjection& view, int level, std::vector<TilePlacement>& out) {
  out.clear();
  const ImRect& r = view.rect();
  const std::int64_t n = std::int64_t{1} << std::clamp(level, 0, 30);
  const double tile_px = view.world_px() / static_cast<double>(n);
  // Written as a negation so that NaN is rejected too; the list then stays empty.
  if (!(tile_px > 0.0) || !std::isfinite(tile_px)) return;
  const MercatorPoint c = view.center_mercator();
  const ImVec2 mid = r.GetCenter();
  // Screen position of the world's top-left corner.
  const double ox = mid.x - c.x * view.world_px();
  const double oy = mid.y - c.y * view.world_px();
  const double fx0 = std::floor((r.Min.x - ox) / tile_px);
  const double fy0 = std::floor((r.Min.y - oy) / tile_px);
  const double fx1 = std::ceil((r.Max.x - ox) / tile_px);
  const double fy1 = std::ceil((r.Max.y - oy) / tile_px);
  if (!std::isfinite(fx0) || !std::isfinite(fy0) || !std::isfinite(fx1) || !std::isfinite(fy1)) {
    return;
  }
  const double x0 = fx0;
  // Columns may run below 0 or past n, since the world repeats sideways; rows are cut to the grid
  // below.
  const double x1 = std::min(fx1, fx0 + kMostTilesAcross);
  const double y0 = std::max(fy0, 0.0);
  const double y1 = std::min({fy1, static_cast<double>(n), y0 + kMostTilesAcross});
  const double cx = (mid.x - ox) / tile_px;
  const double cy = (mid.y - oy) / tile_px;
  for (double y = y0; y < y1; y += 1.0) {
    for (double x = x0; x < x1; x += 1.0) {
      TilePlacement t;
      // Wraps the column while the screen position keeps the unwrapped x: with n = 4, x = -1 gives
      // -1 + 4 = 3.
      const auto col = static_cast<std::int64_t>(x - std::floor(x / n) * n);
      t.index = {level, std::clamp<std::int64_t>(col, 0, n - 1), static_cast<std::int64_t>(y)};
      t.min = ImVec2(static_cast<float>(ox + x * tile_px), static_cast<float>(oy + y * tile_px));
      t.max = ImVec2(static_cast<float>(ox + (x + 1.0) * tile_px),
                     static_cast<float>(oy + (y + 1.0) * tile_px));
      const double dx = x + 0.5 - cx;
      const double dy = y + 0.5 - cy;
      t.order = dx * dx + dy * dy;
      out.push_back(t);
    }
  }
  // The map asks its source for tiles in list order, so those nearest the centre are requested
  // first.
  std::sort(out.begin(), out.end(),
            [](const TilePlacement& a, const TilePlacement& b) { return a.order < b.order; });
}

// Each level up halves the column and row. For x = 13 and two levels up, the ancestor is column 3,
// the tile is part 13 - 12 = 1 of 4, and u runs from 0.25 to 0.5.
TileStandIn ancestor_of(const TileIndex& tile, int levels_up) {
  const int k = std::clamp(levels_up, 0, tile.zoom);
  const std::int64_t ax = tile.x >> k;
  const std::int64_t ay = tile.y >> k;
  const float part = 1.0f / static_cast<float>(std::int64_t{1} << k);
  const ImVec2 uv0(static_cast<float>(tile.x - (ax << k)) * part,
                   static_cast<float>(tile.y - (ay << k)) * part);
  return {{tile.zoom - k, ax, ay}, uv0, ImVec2(uv0.x + part, uv0.y + part)};
}

}  // namespace vexo::fw
